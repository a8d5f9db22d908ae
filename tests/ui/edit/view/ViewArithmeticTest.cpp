/*
 * Checks the small calculations behind the edit view with plain numbers: time labels, envelope
 * limits, velocity bands, audible lanes, page layout and the scrolling that follows the playhead.
 * Most of it is values in and values out. The follower differs, as it remembers earlier updates,
 * so its tests depend on the order of their ticks and on the state they set between them.
 */
#include "ui/edit/curves/EnvelopeTimes.h"
#include "ui/edit/curves/VelocityCurve.h"
#include "ui/edit/header/StemButtons.h"
#include "ui/edit/timeline/PlayheadFollower.h"
#include "ui/edit/view/PageLayout.h"
#include "ui/edit/view/TimeText.h"

#include <gtest/gtest.h>

namespace bt6::ui::edit {
namespace {

TEST(TimeText, ChangesUnitWhereRoundingWouldReachOneSecond)
{
    EXPECT_EQ(formatMilliseconds(999.4), "999 ms");
    // 999.5 would round to 1000 ms, so the unit changes here and not at 1000.
    EXPECT_EQ(formatMilliseconds(999.5), "1.0 s");
    EXPECT_EQ(formatSeconds(0.9994), "999 ms");
    EXPECT_EQ(formatSeconds(0.9995), "1.0 s");
    EXPECT_EQ(formatSeconds(3.0000000001), "3 s");
}

TEST(EnvelopeTimes, KeepsItsLimitsAndLeavesRoomAfterTheRelease)
{
    EnvelopeTimes times{.referenceSeconds = 0.3};
    times.set(2000, 20000, 0);
    EXPECT_EQ(std::tuple(times.attackMs, times.holdMs, times.releaseMs), std::tuple(1000.0, 10000.0, 1.0));
    times.set(10, 450, 100);
    // The three times add up to 0.56 s, and 0.56 / 0.92 = 0.6087, which leaves 8 percent of the
    // width free after the release.
    EXPECT_NEAR(envelopeDisplaySeconds(times), 0.6087, 1e-4);
    // A negative attack sends the display back to the reference of 0.3 s, although hold and
    // release alone add up to a second.
    times.set(-1, 500, 500);
    EXPECT_EQ(envelopeDisplaySeconds(times), 0.3);
}

TEST(VelocityCurve, KeepsAPlayedHitInsideItsLayersBand)
{
    VelocityCurve curve{.points = {{1, 0.1f}, {2, 0.3f}, {4, 0.3f}, {3, 0.9f}}};
    EXPECT_NEAR(curve.clampToLayerBand(0.1f, 2, 0.05f).value(), 0.25f, 1e-6f);
    EXPECT_EQ(curve.clampToLayerBand(1.0f, 3, 0.05f), 1.0f);
    EXPECT_FALSE(curve.clampToLayerBand(0.5f, 4, 0.0f));

    // The low end is pushed down to 122 to stay 4 below the high end of 126.
    curve.setClip(125, 126);
    EXPECT_EQ(curve.clipLow, 122);
    EXPECT_FALSE(curve.clampToLayerBand(0.1f, 1, 0.0f));
}

TEST(AudibleLanes, SolosCountOnlyInAKitAndMutesAlwaysWin)
{
    const core::PerLane<bool> muted{true, false, false, false, false, false},
        soloed{true, true, false, false, false, false};
    // Bit 0 is the first lane. Lanes 0 and 1 are soloed, but 0 is muted, which leaves bit 1.
    // Outside a kit the solos are ignored and just lane 0 drops out.
    EXPECT_EQ(audibleLaneMask(muted, soloed, true), 0b000010u);
    EXPECT_EQ(audibleLaneMask(muted, soloed, false), 0b111110u);
}

TEST(PageLayout, PartsNeverOverlapOrLeaveThePage)
{
    for (const bool compact : {false, true})
        for (const auto bounds : {juce::Rectangle(400, 100), {1480, 760}, {2337, 600}, {2400, 600}, {3400, 500}}) {
            const auto layout = PageLayout::of({bounds, compact, true, true, 700, 900});
            juce::RectangleList<int> taken;
            for (const auto part : {layout.pane, layout.header, layout.waveColumn, layout.hitBar, layout.rail}) {
                EXPECT_TRUE(part.getWidth() >= 0 && part.getHeight() >= 0 && (part.isEmpty() || bounds.contains(part)));
                EXPECT_FALSE(taken.intersectsRectangle(part));
                taken.add(part);
            }
            EXPECT_EQ(layout.pane.getWidth() == 660, compact && bounds.getWidth() > 2337);
            EXPECT_EQ(layout.inlineHitBar, compact && bounds.getWidth() == 3400);
        }
}

class Follower : public testing::Test {
protected:
    Follower()
    {
        window.setTimeline(100'000, 1000);
        window.setView(4000, 0);
        follower.state.framed = true;
    }

    std::optional<ScrollWindow> tick(std::int64_t playhead, bool playing)
    {
        // The clock moves on by 0.033 with each call, so ticks are like frames about 33 ms apart.
        return follower.update({.playhead = playhead, .playing = playing, .seconds = seconds += 0.033}, window);
    }

    logic::TimelineWindow window;
    double seconds = 0.0;
    PlayheadFollower follower{{[] { return core::Range{0, 60'000}; }, [](auto, const auto&) {}}};
};

TEST_F(Follower, LetsGoWhenToldAndTakesHoldAgainAtAJumpOrTheRightEdge)
{
    EXPECT_EQ(tick(5000, true), (ScrollWindow{1060, 100'000}));

    follower.state.following = false;
    EXPECT_FALSE(tick(5400, true));
    // From 5400 to 6040 the playhead moves 640 in one tick, against 400 the time before, and that
    // counts as a jump.
    EXPECT_TRUE(tick(6040, true));

    tick(3650, true);
    follower.state.following = false;
    tick(3690, true);
    EXPECT_FALSE(follower.state.following);
    // The view is 4000 wide. At 3690 the follower still keeps off, and by 3710 the playhead is
    // close enough to the right edge to take hold again.
    tick(3710, true);
    EXPECT_TRUE(follower.state.following);
}

TEST_F(Follower, CentresAStoppedPlayheadOnceAndNotBeyondTheAudio)
{
    tick(0, false);
    // Half the view before the playhead: 30000 - 2000 = 28000. A second tick at the same place
    // returns nothing, so the user can scroll away from a stopped playhead.
    EXPECT_EQ(tick(30'000, false), (ScrollWindow{28'000, 100'000}));
    EXPECT_FALSE(tick(30'000, false));
    // The audio ends before 60000, so the centre is held at its last position, 59999, and the view
    // starts at 57999.
    EXPECT_EQ(tick(90'000, false), (ScrollWindow{57'999, 100'000}));
}

TEST_F(Follower, GrowsTheTimelineOnlyWhenItIsOpenEnded)
{
    PlayheadFollower withoutAudio{{[] { return core::Range{}; }, [](auto, const auto&) {}}};
    for (const bool openEnded : {false, true}) {
        withoutAudio.reset();
        withoutAudio.state.following = true;
        const auto frame = withoutAudio.update({.playhead = 99'000, .openEnded = openEnded, .seconds = 1.0}, window);
        // Centring 99000 needs 97000 to 101000. An open-ended timeline grows to fit, while a fixed
        // one holds the start at 100000 - 4000 = 96000.
        EXPECT_EQ(frame, openEnded ? ScrollWindow(97'000, 101'000) : ScrollWindow(96'000, 100'000)) << openEnded;
    }
}

} // namespace
} // namespace bt6::ui::edit
