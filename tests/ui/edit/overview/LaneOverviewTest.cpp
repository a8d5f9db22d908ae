/*
 * Checks the overview of all lanes by comparing its pictures, and RowCache by counting its
 * renders. Made-up peaks with hits at known blocks are handed to a row, and the tests then look
 * for a tall column where the arithmetic puts a hit and for none beside it. A picture taken before
 * any peaks arrive serves as the blank to compare with. The remaining tests cover rows patched in
 * place, peaks held back during playback, and mouse input.
 */
#include "ui/edit/overview/LaneOverview.h"

#include "support/gui/Controls.h"
#include "support/gui/Snapshot.h"

#include <gtest/gtest.h>

namespace bt6::ui::edit {
namespace {

constexpr int block = defaultPeakBlockSamples;

/// A decaying hit every `period` blocks.
std::vector<map::FeatureColumn> beats(int count, int period)
{
    // The level is 1 at each multiple of the period and about 0.78 one block later. With a period
    // of 20 it has fallen below 0.01 before the next hit.
    std::vector<map::FeatureColumn> blocks(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        blocks[i].level = std::exp(-0.25f * static_cast<float>(i % period));
    return blocks;
}

void show(LaneOverview& overview, std::span<const map::FeatureColumn> blocks, int row)
{
    // The length is 1792 blocks however many are handed over, so a shorter span stands for a row
    // whose peaks are known only up to there.
    overview.setRowPeaks(row, {.blocks = blocks, .fine = {}}, 1792 * block);
}

int largestDifference(const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    int largest = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            largest = std::max(largest, std::abs(a.getPixelAt(x, y).getGreen() - b.getPixelAt(x, y).getGreen()));
    return largest;
}

/// 896 columns from x = 104; rows of 21 pixels.
struct Overview : LaneOverview {
    Overview() { setSize(1000, 130); }
    juce::Image picture() { return createComponentSnapshot(getLocalBounds()); }
};

TEST(LaneOverview, DrawsEachHitWhereItLiesInBothModes)
{
    Overview overview;
    const auto blank = overview.picture();
    for (int lane = 0; lane < core::laneCount; ++lane)
        show(overview, beats(1792, 200 - 30 * lane), lane);
    // Looks at one column, two pixels deep near the top of row 0, which only a high level reaches.
    // Each call takes a new picture, so it sees the current window.
    const auto isTallAt = [&](int x) { return largestDifference(overview.picture(), blank, {x, 2, 1, 2}) > 40; };

    test::saveSnapshot(overview, "lane-overview");
    // 1792 blocks on 896 columns make two for each, so the hit at block 600 lies in column 300.
    // Column 295 holds block 590, long after the hit at 400.
    EXPECT_TRUE(isTallAt(104 + 300));
    EXPECT_FALSE(isTallAt(104 + 295));

    // Now each column is one block, and the hit at 600 moves to column 600 - 500 = 100. With the
    // next window it moves to 60, and column 100 has to be empty again.
    overview.setWindow(500 * block, (500 + 896) * block);
    EXPECT_TRUE(isTallAt(104 + 100));
    EXPECT_FALSE(isTallAt(104 + 95));
    overview.setWindow(540 * block, (540 + 896) * block);
    EXPECT_TRUE(isTallAt(104 + 60));
    EXPECT_FALSE(isTallAt(104 + 100));
}

TEST(LaneOverview, APatchedRowLooksLikeOneDrawnAfresh)
{
    const auto all = beats(800, 37);
    Overview patched;
    patched.setWindow(0, 896 * block);
    // The count grows and then drops from 800 to 410, so patching has to erase blocks as well as
    // add them.
    for (const std::size_t count : {300u, 333u, 800u, 410u}) {
        Overview fresh;
        fresh.setWindow(0, 896 * block);
        for (auto* overview : {&patched, &fresh})
            show(*overview, std::span(all).first(count), core::Lane::Hat);
        EXPECT_LE(largestDifference(patched.picture(), fresh.picture(), fresh.getLocalBounds()), 2) << count;
    }
}

TEST(LaneOverview, PeaksThatArriveDuringPlaybackWaitForThePlayhead)
{
    Overview overview;
    overview.setWindow(0, 896 * block);
    const auto blank = overview.picture();
    // The strip is 30 columns wide and the hits are 20 apart, so a strip with known peaks is sure
    // to hold one.
    const auto showsAt = [&](int column) {
        return largestDifference(overview.picture(), blank, {104 + column, 0, 30, 21}) > 40;
    };
    show(overview, beats(100, 20), core::Lane::Kick);
    overview.setPlayLimit(10 * block, 1);
    show(overview, beats(800, 20), core::Lane::Kick);
    // Column 60 is past the limit of 10 blocks, but its peaks were there before the limit was set,
    // so they stay in view.
    EXPECT_TRUE(showsAt(60));
    EXPECT_FALSE(showsAt(200));
    overview.setPlayLimit(300 * block, 1);
    EXPECT_TRUE(showsAt(200));
    EXPECT_FALSE(showsAt(400));
    overview.setPlayLimit(-1, 1);
    EXPECT_TRUE(showsAt(400));
}

TEST(LaneOverview, ReportsClicksOnOtherRowsAndTheSampleUnderTheWheel)
{
    Overview overview;
    std::vector<int> clicked;
    std::pair<std::int64_t, double> wheel;
    overview.onLaneClicked = [&](int lane) { clicked.push_back(lane); };
    overview.onWheel = [&](std::int64_t sample, double fraction, float, float) { wheel = {sample, fraction}; };
    for (const int y : {5, 30, 125, 128})
        test::click(overview, {500, y});
    // Rows are 21 pixels high: 5 is in row 0 and 125 in row 5. 30 lies in row 1, which reports
    // nothing, and 128 is below the last row's end at 126.
    EXPECT_EQ(clicked, (std::vector{0, 5}));

    overview.setWindow(1000, 1896);
    test::turnWheel(overview, {500, 10}, 1.0f);
    // 896 samples on 896 columns: x 500 is column 396, hence sample 1396.
    EXPECT_EQ(wheel, (std::pair<std::int64_t, double>(1396, 0.5)));
}

TEST(RowCache, PlayingForwardRenewsAtMostOneRowForEachPaint)
{
    const core::PerLane<RowWave> waves;
    RowCache cache(waves);
    RowCache::View view{{1000, 130}, {0, 89600}};
    // The first update renders every row once; that is the 1 in the final count.
    cache.update(view);
    for (int frame = 1; frame <= 1000; ++frame) {
        const int before = cache.renderCount();
        // A column is 100 samples, so each frame moves on by 4 columns. A row's picture lasts
        // about 627 columns, and 4000 / 627 gives six renewals for each row, which must fall in
        // different frames.
        view.window += 400;
        cache.update(view);
        ASSERT_LE(cache.renderCount() - before, 1) << frame;
    }
    // 4000 pixels, and each picture serves for 1.4 margins of 448.
    EXPECT_EQ(cache.renderCount(), core::laneCount * (1 + 6));
}

} // namespace
} // namespace bt6::ui::edit
