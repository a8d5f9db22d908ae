/*
 * Drives the fence that holds back a load until the new selection was painted, a timer ran out or
 * painting turned out to be impossible. arm starts the wait, holdForRelease before it adds the
 * mouse release as a condition, and clear drops the load. The completion is posted, so tests pump
 * the message loop before they count it, and time and timeouts are supplied by hand.
 */
#include "ui/library/ranked/ClickLoadFence.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

namespace bt6::ui::library {
namespace {

using Reason = ClickLoadFence::Reason;

/// A fence over a window that can paint, or over a component that is on no screen.
struct Fence {
    explicit Fence(bool onScreen)
    {
        window.setSize(200, 100);
        if (onScreen)
            window.addToDesktop(0);
        fence.onDone = [this] { ++done; };
        // The clock moves only when a test changes now, so elapsed times can be compared exactly.
        fence.clockMs = [this] { return now; };
    }

    ~Fence() { window.removeFromDesktop(); }

    /// How often the posted completion has run.
    int completions()
    {
        test::pumpPending();
        return done;
    }

    // Declared before the fence, which refers to it and so has to be destroyed first.
    juce::Component window;
    ClickLoadFence fence{window};
    int done = 0;
    double now = 100.0;
};

TEST(ClickLoadFence, CompletesAtOnceWhenNothingCanPaint)
{
    Fence f(false);
    f.fence.arm();
    EXPECT_EQ(f.done, 0) << "the completion is posted, not run inside arm";
    EXPECT_EQ(f.completions(), 1);
    EXPECT_EQ(f.fence.lastReason(), Reason::NotOnScreen);
}

TEST(ClickLoadFence, WaitsForThePaintOrTheTimer)
{
    Fence f(true);
    f.fence.arm();
    EXPECT_TRUE(f.fence.isTimerRunning());
    EXPECT_EQ(f.completions(), 0);
    f.now += 12.5;
    f.fence.painted();
    EXPECT_EQ(f.completions(), 1);
    EXPECT_EQ(f.fence.lastReason(), Reason::Painted);
    EXPECT_DOUBLE_EQ(f.fence.lastElapsedMs(), 12.5);
    EXPECT_FALSE(f.fence.isTimerRunning());

    f.fence.painted();
    EXPECT_EQ(f.completions(), 1) << "a paint after completion does nothing";

    f.fence.arm();
    // Calls the timeout directly instead of waiting for it.
    f.fence.timerCallback();
    EXPECT_EQ(f.completions(), 2);
    EXPECT_EQ(f.fence.lastReason(), Reason::TimedOut);
}

TEST(ClickLoadFence, AfterAPressWaitsForTheReleaseAndAPaint)
{
    Fence f(true);
    f.fence.holdForRelease();
    f.fence.arm();
    EXPECT_FALSE(f.fence.isTimerRunning());
    f.fence.painted();
    EXPECT_EQ(f.completions(), 0) << "still pressed";
    f.fence.release();
    EXPECT_EQ(f.completions(), 1) << "the selection was painted during the press";
    EXPECT_EQ(f.fence.lastReason(), Reason::Painted);

    // The second half arms without a paint during the press, so the release alone does not
    // complete it and starts the timer instead.
    f.fence.holdForRelease();
    f.fence.arm();
    f.fence.release();
    EXPECT_TRUE(f.fence.isTimerRunning()) << "nothing was painted during the press";
    EXPECT_EQ(f.completions(), 1);
    f.fence.timerCallback();
    EXPECT_EQ(f.completions(), 2);
    EXPECT_EQ(f.fence.lastReason(), Reason::TimedOut);
}

TEST(ClickLoadFence, DropsALoadThatIsCleared)
{
    Fence f(true);
    f.fence.holdForRelease();
    f.fence.arm();
    f.fence.clear();
    // The later events that could complete a load all arrive after clear, and none may bring it
    // back.
    f.fence.release();
    f.fence.painted();
    f.fence.timerCallback();
    EXPECT_EQ(f.completions(), 0);
    EXPECT_FALSE(f.fence.isArmed());

    Fence offScreen(false);
    offScreen.fence.holdForRelease();
    offScreen.fence.arm();
    offScreen.fence.release();
    EXPECT_EQ(offScreen.completions(), 1);
    EXPECT_EQ(offScreen.fence.lastReason(), Reason::NotOnScreen);
}

} // namespace
} // namespace bt6::ui::library
