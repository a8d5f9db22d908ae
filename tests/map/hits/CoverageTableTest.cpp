/*
 * Checks the table that records, lane by lane, which parts of the timeline are not analysed,
 * queued, analysed or stale. analysedOver() gives the tests a lane 0 with one analysed range.
 * Ranges are half-open, and the expected spans adjoin from 0 to the end, without gaps.
 */
#include "map/hits/CoverageTable.h"

#include <gtest/gtest.h>

namespace bt6::map {
namespace {

using enum CoverageState;
using Spans = std::vector<CoverageSpan>;

CoverageTable analysedOver(Range range, std::int64_t length = 1000)
{
    CoverageTable table;
    table.reset(length);
    table.markQueued(0, range);
    // Only what is queued becomes analysed, so naming the whole timeline affects the range above
    // alone.
    table.markAnalysed(0, wholeTimeline, 7);
    return table;
}

TEST(CoverageTable, TakesASpanThroughItsStates)
{
    auto table = analysedOver({100, 500});
    EXPECT_EQ(table.spans[0], (Spans{{0, 100}, {100, 500, Analysed, 7}, {500, 1000}}));

    EXPECT_EQ(table.markStaleAll({400, 2000}), (RangeSet{{400, 500}}));
    // Of 300 to 450 only the stale part, from 400, is queued; the analysed part stays as it is.
    table.markQueued(0, {300, 450});
    EXPECT_EQ(table.spans[0],
              (Spans{{0, 100}, {100, 400, Analysed, 7}, {400, 450, Queued}, {450, 500, Stale}, {500, 1000}}));
    for (const auto& [position, state] :
         {std::pair{-1, NotAnalysed}, {399, Analysed}, {400, Queued}, {1000, NotAnalysed}})
        EXPECT_EQ(table.stateAt(0, position), state) << position;

    table.invalidateRanges(0, {{0, 200}, {200, 600}});
    EXPECT_EQ(table.spans[0], (Spans{{0, 1000}}));
}

TEST(CoverageTable, TakesWhatWasHeardAndNotYetAnalysed)
{
    auto table = analysedOver({100, 500});
    table.markStale(0, {400, 500});
    table.addPending(0, {-50, 450});
    table.addPending(0, {900, 920});
    // A heard range is cut to start at 0, then loses 10 at its start, 20 at its end and whatever
    // is already analysed: 0 to 450 becomes 10 to 430 without 100 to 400. Nothing is left of 900
    // to 920.
    EXPECT_EQ(table.takePending(0, 8, 20, 10), (RangeSet{{10, 100}, {400, 430}}));
    EXPECT_EQ(table.rangesInState(0, Analysed), (RangeSet{{10, 430}}));
    EXPECT_TRUE(table.pending[0].empty());
}

TEST(CoverageTable, IsCompleteOnlyWithAKnownLength)
{
    auto table = analysedOver(wholeTimeline);
    EXPECT_FALSE(table.isComplete());
    table.laneEnabled = {true};
    EXPECT_TRUE(table.isComplete());
    EXPECT_FALSE(analysedOver(wholeTimeline, -5).isLaneComplete(0));
}

TEST(CoverageTable, RestoresSpansThatAreOutOfOrderOrOverlap)
{
    CoverageTable table;
    // An unknown state reads as not analysed, a reversed span is dropped, and 300 to 400 goes to
    // the span that starts later. Lane 1, given nothing, is filled up to 800, the furthest end.
    table.restoreSpans(
        {Spans{{300, 600, Stale}, {-20, 400, Analysed, 2}, {700, 800, CoverageState{7}, 3}, {9, 3, Queued}}});
    EXPECT_EQ(table.spans[0],
              (Spans{{0, 300, Analysed, 2}, {300, 600, Stale}, {600, 700}, {700, 800, NotAnalysed, 3}}));
    EXPECT_EQ(table.spans[1], (Spans{{0, 800}}));
}

TEST(CoverageTable, FollowsAChangeOfRate)
{
    auto table = analysedOver({147, 294}, 0);
    table.addPending(0, {1470, 2940});
    // The ratio is 160 / 147, so 147 becomes 160, while the open end stays open.
    table.changeRate(RateRatio::between(44100, 48000));
    EXPECT_EQ(table.spans[0], (Spans{{0, 160}, {160, 320, Analysed, 7}, {320, unknownLength}}));
    EXPECT_EQ(table.pending[0], (RangeSet{{1600, 3200}}));
}

} // namespace
} // namespace bt6::map
