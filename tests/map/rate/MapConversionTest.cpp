/*
 * Checks the conversion of a hit map to another sample rate: the rounding of single positions,
 * then hits, onsets and edits together, then hits that rounding would bring onto one frame. Edits
 * refer to hits by position, so both have to move by the same rule; the tests re-anchor the edits
 * after a conversion to see that they still find their hits. Most positions are multiples of 147,
 * which 44100 to 48000 turns into whole multiples of 160.
 */
#include "map/rate/MapConversion.h"
#include "map/hits/Maps.h"

#include <gtest/gtest.h>

namespace bt6::map {
namespace {

using enum HitEditKind;

constexpr std::uint8_t snare = core::Lane::Snare;

TEST(RateRatio, RoundsToTheNearestFrame)
{
    const auto ratio = RateRatio::between(44100, 48000);
    // 1 becomes 1.09 and rounds to 1, 6 becomes 6.53 and rounds to 7, and negatives mirror them.
    // An unknown length is a marker, not a position, and passes through unscaled.
    const std::pair<std::int64_t, std::int64_t> cases[] = {{147, 160},
                                                           {1, 1},
                                                           {6, 7},
                                                           {-1, -1},
                                                           {-6, -7},
                                                           {147'000'000'000'000, 160'000'000'000'000},
                                                           {unknownLength, unknownLength}};
    for (const auto& [from, to] : cases)
        EXPECT_EQ(ratio.rescale(from), to);
    // -3 halves to -1.5, which goes to -1 rather than away from zero.
    EXPECT_EQ(RateRatio::between(96000, 48000).rescale(-3), -1) << "halves go up";
    // A rate of 0 gives no usable ratio, so the default one takes its place.
    EXPECT_EQ(RateRatio::between(0, 48000), RateRatio());
}

TEST(MapConversion, KeepsOnsetsInTimeAndEditsOnTheirHits)
{
    for (const auto& [rate, factor] : {std::pair{48000, 1}, {96000, 2}}) {
        // The onset of the first hit is at 14700.
        auto map = snareMap(
            {{.position = 15700, .cachedLayer = 3, .captureSerial = 9, .onsetIndex = 1303}, {.position = 147000}});
        map.timelineLength = 441000;
        // A Move's value is a distance in frames and has to scale like a position: -294 becomes
        // -320. The NoteLength's 1470 becomes 1600.
        map.appendEdit({.kind = Move, .lane = snare, .position = 15700, .fingerprint = 5, .value = -294});
        map.appendEdit({.kind = NoteLength, .lane = snare, .position = 147000, .value = 1470});
        map.appendEdit({.kind = Add, .lane = snare, .position = 294000});
        convertHitMap(map, rate, 1, factor);
        map.reanchorEdits({});

        const auto hits = map.hitsIn(snare);
        // The onset is what is scaled, 14700 to 16000. The onset index stays 1303, so at factor 1
        // the hit stays 1000 frames after its onset, at 17000, and not at 17088 as scaling 15700
        // would give.
        EXPECT_EQ(hits[0].windowStart(map.factor), 16000 * factor);
        // Both are unsigned, so a sum of 0 means that both were cleared.
        EXPECT_EQ(hits[0].cachedLayer + hits[0].captureSerial, 0u);
        // This hit has no onset, so its position is scaled directly.
        EXPECT_EQ(hits[1].position, 160000 * factor);
        // The memory is keyed by hit position and has to follow the hit to its new one.
        EXPECT_EQ(map.lanes[snare].onsetMemory, (std::map<std::int64_t, int>{{hits[0].position, 1303}}));
        EXPECT_EQ(map.timelineLength, 480000 * factor);

        EXPECT_EQ(map.edits[0].anchor, hits[0].position);
        EXPECT_EQ(map.edits[0].value, -320 * factor);
        EXPECT_EQ(map.edits[1].anchor, hits[1].position);
        EXPECT_EQ(map.edits[1].value, 1600 * factor);
        // An added hit has no detected hit to follow, so its own position is scaled.
        EXPECT_EQ(map.edits[2].position, 320000 * factor);
    }
}

// The similar-hit commands take hits out exactly; an analysis at the new rate finds the strokes a little off the rescaled
// positions.
TEST(MapConversion, AnExactRemovalMovesOnceOntoItsHitFoundAgainAtTheNewRate)
{
    auto map = snareMap({{.position = 14700}, {.position = 147000}});
    map.timelineLength = 441000;
    map.appendEdit({.kind = RemoveExact, .lane = snare, .position = 14700});
    map.appendEdit({.kind = RemoveExact, .lane = snare, .position = 147000});
    convertHitMap(map, 48000, 1, 1);
    const auto analyse = [&](std::vector<Hit> found) {
        map.replaceHitsInRange(snare, found, 2, wholeTimeline);
        map.reanchorEdits({});
    };

    // The removals now stand at 16000 and 160000. The first stroke is 144 frames off, 3 ms at
    // 48000; the second is 3000 off, 62.5 ms.
    analyse({{.position = 16144}, {.position = 163000}});
    EXPECT_EQ(map.edits[0].position, 16144);
    EXPECT_EQ(map.edits[0].anchor, 16144);
    EXPECT_EQ(map.edits[0].flags, 0);
    EXPECT_TRUE(map.edits[1].anchorMissing) << "no stroke within 30 ms";

    // Moved once, it is exact again.
    analyse({{.position = 16150}, {.position = 160010}});
    // Six frames off is now too far for the first removal. The second found no stroke last time
    // and still has its one move, so it goes 10 frames to its hit.
    EXPECT_TRUE(map.edits[0].anchorMissing);
    EXPECT_EQ(map.edits[1].position, 160010);
    EXPECT_EQ(map.edits[1].anchor, 160010);
}

TEST(MapConversion, PartsHitsThatWouldShareAPosition)
{
    // At a quarter of the rate, neighbouring frames round to the same one: 10000 and 10001 both
    // give 2500, so the later hit goes to 2501.
    auto map = snareMap({{.position = 10000},
                         {.position = 10001},
                         {.position = 20000, .onsetIndex = 7},
                         {.position = 20001, .onsetIndex = 7},
                         {.position = 30003, .onsetIndex = 0},
                         {.position = 30004, .onsetIndex = 0}},
                        48000);
    map.appendEdit({.kind = NoteLength, .lane = snare, .position = 10001, .value = 1});
    const auto result = convertHitMap(map, 12000, 1, 1);

    EXPECT_EQ(positionsOf(map.hitsIn(snare)), (std::vector<std::int64_t>{2500, 2501, 6722, 6723, 9228, 9229}));
    // 20001 was moved one frame on to 6723, and its onset index gave up a frame so that the onset
    // stays at 4426. The last hit's index was already 0, with nothing to give up, so it loses its
    // onset.
    EXPECT_EQ(map.hitsIn(snare)[3].windowStart(1), 4426);
    EXPECT_EQ(map.hitsIn(snare)[5].onsetIndex, noOnset);
    EXPECT_EQ(std::pair(result.shifted, result.placedAfter), std::pair(1L, 1L));
    // The edit follows its hit to the parted position 2501, and its length of 1 does not round
    // down to 0.
    EXPECT_EQ(std::pair(map.edits[0].position, map.edits[0].value), std::pair(2501L, 1L));
}

} // namespace
} // namespace bt6::map
