/*
 * Checks which spectra the cache accepts, keeps and throws out. Entries are found by lane, map and
 * position, and whether a new one gets in depends on pins, on where the values come from and on
 * how much is stored already.
 */
#include "map/spectra/HitSpectrumCache.h"

#include <gtest/gtest.h>

namespace bt6::map {
namespace {

using enum MapKind;

TEST(HitSpectrumCache, ReplacesAnEntryOnlyByADifferentOneAndNeverAReference)
{
    HitSpectrumCache cache;
    for (const float value : {1.0f, 1.0f, 2.0f})
        cache.insert({.position = 10, .values = {value}});
    // The second insert repeats the first one's values and does not count as a change.
    EXPECT_EQ(cache.generation(), 2u);
    ASSERT_EQ(cache.entries().size(), 1u);

    EXPECT_FALSE(cache.pin(0, Kit, 10, 1, 0.5f));
    EXPECT_TRUE(cache.pin(0, Track, 10, 1, 0.5f));
    EXPECT_FALSE(cache.pin(0, Track, 10, 2, 0.5f));
    // Refused because the entry is pinned by now. The value 2 and the pin then move to lane 3
    // together.
    cache.insert({.position = 10, .values = {3.0f}});
    cache.swapLanes(0, 3);
    EXPECT_EQ(cache.find(3, Track, 10)->values[0], 2.0f);
    EXPECT_EQ(cache.markerSlot(3, Track), (MarkerSlot{true, 10, 1, 0.5f}));
}

TEST(HitSpectrumCache, TakesNothingThatPlaybackHearsOfATrackMapLaneWhoseStrokesWereAnalysed)
{
    // An entry flagged fromAnalysis closes its lane of the track map to unflagged ones, even at
    // other positions such as 20. The kit map and lane 1 stay open, and a new analysis may still
    // replace an old one.
    HitSpectrumCache cache;
    const std::vector<float> stroke{1.0f, 0.5f, 0.25f}, start{1.0f};
    for (const MapKind map : {Track, Kit}) {
        cache.insert({.position = 10, .map = map, .infoB = SpectrumEntry::fromAnalysis, .values = stroke});
        cache.insert({.position = 10, .map = map, .values = start});
    }
    cache.insert({.position = 20, .values = start});
    cache.insert({.lane = 1, .position = 20, .values = start});
    EXPECT_EQ(cache.find(0, Track, 10)->values, stroke);
    EXPECT_EQ(cache.find(0, Track, 20), nullptr);
    EXPECT_EQ(cache.find(0, Kit, 10)->values, start);
    EXPECT_NE(cache.find(1, Track, 20), nullptr);

    const std::vector<float> analysedAgain{0.5f, 0.25f};
    cache.insert({.position = 10, .infoB = SpectrumEntry::fromAnalysis, .values = analysedAgain});
    EXPECT_EQ(cache.find(0, Track, 10)->values, analysedAgain);
}

TEST(HitSpectrumCache, EvictsTheOldestThatIsNotPinned)
{
    HitSpectrumCache cache;
    // Protects position 1, while pin() protects position 0. The oldest entry free to go is
    // therefore 2.
    cache.pinned[0].push(1);
    for (int position = 0; position < 130; ++position) {
        cache.insert({.position = position, .map = Kit});
        cache.pin(0, Kit, 0, 0, 1.0f);
    }
    for (const int position : {0, 1, 2, 3})
        EXPECT_EQ(cache.find(0, Kit, position) != nullptr, position != 2) << position;

    // 3 << 20 floats take 12 MiB. Two such entries do not fit together, so the second remains with
    // just the two pinned ones.
    for (const int position : {200, 201})
        cache.insert({.position = position, .values = std::vector<float>(3 << 20)});
    EXPECT_EQ(cache.entries().size(), 3u);
}

} // namespace
} // namespace bt6::map
