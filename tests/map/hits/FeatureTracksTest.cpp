/*
 * Checks that draining the capture rings sorts marks into the track's or the kit's columns, merges
 * those of one column and leaves out excluded columns.
 */
#include "map/hits/FeatureEvents.h"

#include <gtest/gtest.h>

#include <memory>

namespace bt6::map {
namespace {

TEST(FeatureTracks, TakeWhatTheEngineHeardExceptInExcludedColumns)
{
    const auto rings = std::make_unique<engine::CaptureRings>();
    FeatureTrackSet track, kit;
    // At 512 samples a column, samples 1000 to 1099 lie in columns 1 and 2.
    kit.addExcluded(2, columnsOf({1000, 1100}, 2));

    rings->pushMark(
        {.column = 10, .frame = {.level = 0.5f}, .finePeaks = quantizeBands({1.5f, -0.2f, 0.5f}), .lane = 2});
    rings->pushMark({.column = 10, .frame = {.candidateDetail = 9}, .lane = 2, .rangeMode = true, .onsetMark = true});
    for (const int column : {0, 1, 2, 3, -1})
        rings->pushMark({.column = column, .frame = {.level = 0.25f}, .lane = 2, .rangeMode = true});
    core::PerLane<int> rejected{};
    // Four of the seven marks are stored: both at column 10, and those at 0 and 3. Columns 1 and 2
    // count as rejected, -1 as neither.
    EXPECT_EQ(drainFeatureEvents(*rings, track, kit, &rejected), 4);

    ASSERT_EQ(track.columns[2].size(), 11u);
    EXPECT_EQ(track.columns[2][10],
              (FeatureColumn{.level = 0.5f, .candidateDetail = 9, .marks = FeatureColumn::Candidate}));
    // Column 10 starts at peak 10 * 16; half of 65535 rounds up to 32768.
    EXPECT_EQ(std::vector(&track.bands[2][160], &track.bands[2][163]), (std::vector<std::uint16_t>{65535, 0, 32768}));
    EXPECT_EQ(kit.columns[2], (std::vector<FeatureColumn>{{.level = 0.25f}, {}, {}, {.level = 0.25f}}));
    EXPECT_EQ(rejected[2], 2);
}

} // namespace
} // namespace bt6::map
