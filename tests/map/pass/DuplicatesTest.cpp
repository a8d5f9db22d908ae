#include "map/pass/Duplicates.h"
#include "map/hits/Maps.h"

#include <gtest/gtest.h>

namespace bt6::map {
namespace {

using Positions = std::vector<std::int64_t>;

Hit anyHit;

/// A detected hit whose onset is its position.
LaneHit at(std::int64_t position)
{
    return {.position = position, .sourcePosition = position, .onsetIndex = lastOnsetIndex, .source = &anyHit};
}

LaneHit with(LaneHit hit, bool LaneHit::*flag)
{
    hit.*flag = true;
    if (hit.added)
        hit.source = nullptr;
    return hit;
}

TEST(Duplicates, FollowFromTheMapsMinimumGap)
{
    HitMap map;
    EXPECT_EQ(makeDedupWindow(map, false), (DedupWindow{1852, 512, 1}));
    EXPECT_EQ(makeDedupWindow(map, true), (DedupWindow{882, 512, 1, 1852, true}));
    map.minGapMs = 5.0f;
    EXPECT_EQ(makeDedupWindow(map, false).minGap, 882);
}

TEST(Duplicates, AreDroppedButNeverTheUsersOwnHits)
{
    const auto plain = makeDedupWindow({}, false), flam = makeDedupWindow({}, true), fixed = makeFixedDedupWindow({});
    const struct {
        const char* name;
        DedupWindow window;
        std::vector<LaneHit> hits;
        Positions kept, flams;
    } cases[] = {
        {"just apart", plain, {at(0), at(2364)}, {0, 2364}},
        {"just too close", plain, {at(0), at(2363), at(2364)}, {0, 2364}},
        {"an edited hit wins, though later", plain, {at(0), with(at(900), &LaneHit::edited)}, {900}},
        {"added hits take no part",
         plain,
         {with(at(0), &LaneHit::added), at(10), with(at(20), &LaneHit::added)},
         {0, 10, 20}},
        {"a flam", flam, {at(0), at(700), at(1500), at(2364)}, {0, 2364}, {1500}},
        {"a removed hit's echo", flam, {with(at(0), &LaneHit::removed), at(700)}, {0}},
        {"10 ms", fixed, {at(0), at(441), at(442)}, {0, 442}},
        {"no rule", {}, {at(0), at(1)}, {0, 1}},
    };
    for (auto [name, window, hits, kept, flams] : cases) {
        const auto expected = hits.size() - kept.size() - flams.size();
        std::vector<LaneHit> setAside;
        EXPECT_EQ(suppressDuplicates(hits, window, &setAside), expected) << name;
        EXPECT_EQ(positionsOf(hits), kept) << name;
        EXPECT_EQ(positionsOf(setAside), flams) << name;
    }
}

} // namespace
} // namespace bt6::map
