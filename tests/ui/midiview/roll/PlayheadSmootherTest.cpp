/*
 * Checks how a playhead is drawn between the position reports of a host. A report gives the
 * position, the rate and a time in milliseconds, and advancing to a later time runs the drawn
 * position on from there. Small differences are eased out, while large ones, jumps and stops are
 * taken as reported. Times are passed in, so nothing here waits on a clock.
 */
#include "ui/midiview/roll/PlayheadSmoother.h"

#include <gtest/gtest.h>

namespace bt6::ui::midiview {
namespace {

constexpr double rate = 48000.0;

TEST(PlayheadSmoother, RunsOnAtTheRateAndPullsTowardEachReport)
{
    PlayheadSmoother playhead;
    EXPECT_EQ(playhead.drawn(), -1);
    EXPECT_TRUE(playhead.report(1000, true, false, rate, 0.0));
    EXPECT_EQ(playhead.drawn(), 1000);
    // 10 ms on: 480 samples predicted; a report 100 samples ahead pulls the drawn position 12 of them.
    EXPECT_EQ(playhead.advance(10.0), 1480);
    // No time has passed since the last call, so there is nothing new to draw.
    EXPECT_EQ(playhead.advance(10.0), std::nullopt);
    EXPECT_TRUE(playhead.report(1580, true, false, rate, 10.0));
    EXPECT_EQ(playhead.drawn(), 1492);
    // More than half a second off, the report is drawn as it is.
    EXPECT_TRUE(playhead.report(100000, true, false, rate, 20.0));
    EXPECT_EQ(playhead.drawn(), 100000);
}

TEST(PlayheadSmoother, AStopAJumpOrASilentHostDrawsNoFurtherThanReported)
{
    PlayheadSmoother playhead;
    playhead.report(2000, true, false, rate, 0.0);
    // The jump is 3000 samples, well under the half second that would be taken as it is, so the
    // flag is what makes the position exact.
    EXPECT_TRUE(playhead.report(5000, true, true, rate, 1.0));
    EXPECT_EQ(playhead.drawn(), 5000);
    EXPECT_EQ(playhead.advance(2.0), std::nullopt) << "a jump holds the position until the next report";

    playhead.report(5000, true, false, rate, 3.0);
    // Two seconds would be 96000 samples, but the run stops at 0.5 x 48000 = 24000.
    EXPECT_EQ(playhead.advance(2003.0), 5000 + 24000) << "half a second past the last report at most";

    EXPECT_TRUE(playhead.report(7000, false, false, rate, 2004.0));
    EXPECT_FALSE(playhead.isRunning());
    EXPECT_EQ(playhead.drawn(), 7000);
    EXPECT_EQ(playhead.advance(3000.0), std::nullopt);
    // The same stopped position again changes nothing, so the report answers false.
    EXPECT_FALSE(playhead.report(7000, false, false, rate, 3001.0));

    playhead.report(7000, true, false, rate, 3002.0);
    playhead.hold();
    EXPECT_EQ(playhead.advance(3100.0), std::nullopt);
    EXPECT_EQ(playhead.reported(), 7000);
}

} // namespace
} // namespace bt6::ui::midiview
