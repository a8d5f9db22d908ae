/*
 * Checks how captured windows of audio reach the hits they belong to. WindowBlocks holds windows
 * by lane and position, HitRefiner copies them into a SerialRing and works out levels and onsets
 * from there, and the ring numbers its windows and overwrites the oldest. Since a hit can outlast
 * its window in the ring, lookups must return nothing rather than another hit's audio.
 */
#include "map/windows/HitRefiner.h"
#include "map/hits/Maps.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>

namespace bt6::map {
namespace {

using core::SerialRing;

constexpr std::uint8_t snare = core::Lane::Snare;
constexpr int onset = 1500;

// Silent up to sample 1500, so the right onset is known in advance.
test::Signal burstWindow()
{
    return test::delayed(test::noise(dsp::captureLength), onset);
}

WindowBlock blockOf(const std::vector<std::int64_t>& positions, Range range = {0, 1'000'000})
{
    WindowBlock block{.lane = snare, .range = range, .positions = positions};
    const auto window = burstWindow();
    for (std::size_t i = 0; i < positions.size(); ++i)
        block.windows.insert(block.windows.end(), window.begin(), window.end());
    return block;
}

TEST(SerialRing, NeverGivesAnotherHitsWindow)
{
    SerialRing ring(3);
    const auto window = burstWindow();
    // Serials start at 1, so 0 never names a window.
    EXPECT_EQ(ring.push(1, 100, window), 1u);
    // A window of its own, pushed while the ring still grows.
    EXPECT_EQ(ring.push(1, 200, ring.windowOf(1)), 2u);
    EXPECT_TRUE(std::ranges::equal(ring.matchingWindow(2, 1, 200), window));
    EXPECT_TRUE(ring.matchingWindow(2, 0, 200).empty());
    EXPECT_TRUE(ring.matchingWindow(2, 1, 100).empty());
    EXPECT_GT(ring.stampOf(2, 1, 200), ring.stampOf(1, 1, 100));

    ring.push(1, 300, window);
    // The fourth window in a ring of three takes the place of the first, which is also its source
    // here. The audio must survive that, and position 100 is now found under serial 4, no longer
    // under 1.
    EXPECT_EQ(ring.push(1, 100, ring.windowOf(1)), 4u);
    EXPECT_TRUE(std::ranges::equal(ring.windowOf(4), window));
    for (const std::uint32_t serial : {0, 1, 5})
        EXPECT_FALSE(ring.contains(serial)) << serial;
    EXPECT_EQ(SerialRing().capacity(), 29127u);
}

TEST(SerialRing, KeepsEveryWindowWhileItGrowsFarAndWraps)
{
    // Far past the first few hundred windows, and once round a ring of that size.
    for (const std::size_t capacity : {std::size_t{300}, SerialRing::defaultCapacity}) {
        SerialRing ring(capacity);
        // Filled with its own serial, so a window that was lost or mixed up while the ring grew is
        // noticed.
        const auto windowFor = [](std::uint32_t serial) {
            return test::Signal(dsp::captureLength, static_cast<float>(serial));
        };
        const std::uint32_t pushes = capacity == 300 ? 700 : 1000;
        for (std::uint32_t serial = 1; serial <= pushes; ++serial)
            ASSERT_EQ(ring.push(2, serial * 10, windowFor(serial)), serial);

        // After 700 pushes into 300 places, serials 401 to 700 remain. The default ring takes all
        // 1000 without wrapping, and the oldest is 1.
        const std::uint32_t oldest = pushes > capacity ? pushes - static_cast<std::uint32_t>(capacity) + 1 : 1;
        for (std::uint32_t serial = oldest; serial <= pushes; ++serial)
            ASSERT_TRUE(std::ranges::equal(ring.matchingWindow(serial, 2, serial * 10), windowFor(serial)))
                << capacity << " " << serial;
        EXPECT_FALSE(ring.contains(oldest - 1)) << capacity;
    }
}

TEST(WindowBlocks, KeepOrderedWindowsWithinTheirRangeAndBudget)
{
    WindowBlocks blocks;
    blocks.budgetBytes = 4 * SerialRing::windowBytes;
    // Of the five, 50 is outside the range, the second 150 is a repetition and 120 goes backwards,
    // which leaves 150 and 180.
    EXPECT_EQ(blocks.storeLaneWindows(blockOf({50, 150, 150, 120, 180}, {100, 200})), 2u);
    // The budget has room for two more windows, so 10 and 20 are kept and 30 is not.
    EXPECT_EQ(blocks.storeLaneWindows(blockOf({10, 20, 30}, {0, 100})), 2u);
    EXPECT_TRUE(std::ranges::equal(blocks.windowAt(snare, 180), burstWindow()));
    EXPECT_TRUE(blocks.windowAt(snare, 30).empty());

    // Its range overlaps 100 to 200, and that whole block is dropped, even 180, which the new
    // range does not cover.
    EXPECT_EQ(blocks.storeLaneWindows(blockOf({199}, {190, 300})), 1u);
    EXPECT_TRUE(blocks.windowAt(snare, 180).empty());
    blocks.swapLanes(snare, core::Lane::Kick);
    EXPECT_FALSE(blocks.windowAt(core::Lane::Kick, 20).empty());
    EXPECT_TRUE(blocks.windowAt(snare, 199).empty());
}

TEST(HitRefiner, FetchesWindowsAndFindsOnsetsWhereTheHitBeforeAllows)
{
    auto map = snareMap({{.position = 10000, .flags = Hit::WindowAwaited},
                         {.position = 10010},   // its window ends before the guard after the first onset does
                         {.position = 50000},   // no window
                         {.position = 53184},   // the onset before is unknown and may lie in its window
                         {.position = 56369}}); // just clear of that
    SerialRing ring;
    WindowBlocks blocks;
    blocks.storeLaneWindows(blockOf({10000, 10010, 53184, 56369}));
    HitRefiner refiner(map, ring, blocks);
    refiner.findsOnsets = true;

    // Counts the hits that got a window, not those that got an onset, which are just the first and
    // the last. The hit at 50000 has no window and is reported for capture instead.
    EXPECT_EQ(refiner.refineHitsInRange(snare, wholeTimeline), 4);
    EXPECT_EQ(refiner.collectUncapturedHits(snare, wholeTimeline), std::vector<std::int64_t>{50000});
    const auto hits = map.hitsIn(snare);
    EXPECT_NEAR(hits[0].onsetIndex, onset, 8);
    // 0.5 / sqrt(3), about 0.289, is the root mean square of uniform noise between -0.5 and 0.5.
    EXPECT_NEAR(hits[0].altVelocity, 0.5 / std::sqrt(3.0), 0.02);
    EXPECT_EQ(hits[0].flags, 0);
    EXPECT_EQ(hits[1].onsetIndex, noOnset);
    EXPECT_EQ(hits[3].onsetIndex, noOnset);
    EXPECT_NEAR(hits[4].onsetIndex, onset, 8);
    // Nothing is left to do, although two hits with a window still lack an onset. Their lack must
    // not cause endless new work.
    EXPECT_EQ(refiner.refineHitsInRange(snare, wholeTimeline), 0);
}

TEST(HitRefiner, StopsBeforeItsOwnWindowsEvictEachOther)
{
    auto map = snareMap({{.position = 10000}, {.position = 20000}, {.position = 30000}});
    SerialRing ring(2);
    WindowBlocks blocks;
    blocks.storeLaneWindows(blockOf({10000, 20000, 30000}));
    HitRefiner refiner(map, ring, blocks);

    // A third window would push out the first, so one hit stays without. Calling again must not
    // start replacing them in turn, hence 0.
    EXPECT_EQ(refiner.refineHitsInRange(snare, wholeTimeline), 2);
    EXPECT_EQ(refiner.refineHitsInRange(snare, wholeTimeline), 0);
    // A window from another lane overwrites the oldest of the two. Work is possible again, up to
    // what the ring can hold.
    ring.push(core::Lane::Kick, 0, burstWindow());
    EXPECT_EQ(refiner.refineHitsInRange(snare, wholeTimeline), 2);
}

} // namespace
} // namespace bt6::map
