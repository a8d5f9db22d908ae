/*
 * Pins down which of two hits close together is left to sound. One rule thins out detected hits
 * that follow each other too closely and can set flams aside; the other lets a moved hit push out
 * a detected hit at its new place. Both shorten the list they are given and return how many hits
 * were dropped, with distances in samples taken from a DedupWindow. The last test runs a moved hit
 * through editLane, starting from a whole map.
 */
#include "map/pass/Duplicates.h"
#include "map/hits/Maps.h"
#include "map/pass/EditedLane.h"

#include <gtest/gtest.h>

namespace bt6::map {
namespace {

using Positions = std::vector<std::int64_t>;

// Gives detected hits a source that is not null; with() clears it again for added hits, which stem
// from no detection.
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
    // 1852 samples are 42 ms at 44.1 kHz. In flam mode the gap shrinks to 882, which is 20 ms, and
    // 1852 is kept as the limit below which a hit is a flam.
    EXPECT_EQ(makeDedupWindow(map, false), (DedupWindow{1852, 512, 1}));
    EXPECT_EQ(makeDedupWindow(map, true), (DedupWindow{882, 512, 1, 1852, true}));
    map.minGapMs = 5.0f;
    // 5 ms would be 220 samples, but the gap does not go below 20 ms.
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
    // Copied, not referenced, because the call shortens the list; the expected count is taken
    // beforehand for the same reason.
    for (auto [name, window, hits, kept, flams] : cases) {
        const auto expected = hits.size() - kept.size() - flams.size();
        std::vector<LaneHit> setAside;
        EXPECT_EQ(suppressDuplicates(hits, window, &setAside), expected) << name;
        EXPECT_EQ(positionsOf(hits), kept) << name;
        EXPECT_EQ(positionsOf(setAside), flams) << name;
    }
}

// Moved means that position and sourcePosition differ; a hit that is edited but still in place
// pushes nothing out.
LaneHit movedTo(std::int64_t from, std::int64_t to)
{
    LaneHit hit = with(at(from), &LaneHit::edited);
    hit.position = to;
    return hit;
}

// A hit moved onto or next to another takes its place: the two would sound as one, louder, under one marker.
TEST(Duplicates, YieldToAHitMovedOntoThem)
{
    const auto plain = makeDedupWindow({}, false), flam = makeDedupWindow({}, true), fixed = makeFixedDedupWindow({});
    const struct {
        const char* name;
        DedupWindow window;
        std::vector<LaneHit> hits; // by position
        Positions kept;
    } cases[] = {
        {"onto it", plain, {movedTo(0, 22000), at(22000)}, {22000}},
        {"just inside the retrigger time", plain, {at(20000), movedTo(0, 21851)}, {21851}},
        {"just outside it", plain, {at(20000), movedTo(0, 21852)}, {20000, 21852}},
        {"after it, in flam mode the retrigger time still counts", flam, {movedTo(0, 20000), at(21851)}, {20000}},
        {"the kit's 10 ms", fixed, {movedTo(0, 20000), at(20440), at(20441)}, {20000, 20441}},
        {"edited, added or left in place, hits stay",
         plain,
         {with(at(19000), &LaneHit::added), with(at(19500), &LaneHit::edited), at(20000), at(20500)},
         {19000, 19500, 20000, 20500}},
        {"no rule", {}, {movedTo(0, 20000), at(20000)}, {20000, 20000}},
    };
    for (auto [name, window, hits, kept] : cases) {
        const auto expected = hits.size() - kept.size();
        EXPECT_EQ(yieldToMovedHits(hits, window), expected) << name;
        EXPECT_EQ(positionsOf(hits), kept) << name;
    }
}

// A kick dragged half a second later, onto the next kick: the lane plays it once, the moved hit at its new place.
TEST(Duplicates, AMovedHitPlaysOnceWhereItLands)
{
    HitMap map = snareMap({{.position = 209612, .strength = 1.0f}, {.position = 231613, .strength = 0.5f}});
    // 209612 + 22001 = 231613, exactly the position of the second hit.
    map.edits.push_back({.id = 1, .kind = HitEditKind::Move, .lane = 1, .position = 209612, .value = 22001,
                         .anchor = 209612});
    PassStats stats;
    const auto hits = editLane(map, 1, makeDedupWindow(map, false), stats).hits;
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].position, 231613);
    EXPECT_EQ(hits[0].sourcePosition, 209612);
    EXPECT_EQ(stats.duplicates[1], 1);

    // The hit now lands at 229760, 1853 samples before the other and so just outside the retrigger
    // time of 1852.
    map.edits[0].value = 22001 - 1853; // 42 ms early, both play
    EXPECT_EQ(editLane(map, 1, makeDedupWindow(map, false), stats).hits.size(), 2u);
}

} // namespace
} // namespace bt6::map
