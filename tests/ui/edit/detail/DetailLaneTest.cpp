/*
 * Sends mouse, wheel and key input to a DetailLane and compares the callbacks it makes, in order,
 * as one string of reports. The fixture shows 100,000 samples on 1000 pixels, so an x of 500 is
 * sample 50,000, and a manual clock lets a test decide how much time passes between keys. One test
 * swaps in a scripted window to replay the order of focus events, and the last two check the
 * timing of SmoothPlayhead and FrameClock with numbers alone.
 */
#include "ui/edit/detail/DetailLane.h"

#include "support/ManualClock.h"
#include "support/MessageLoop.h"
#include "support/gui/Controls.h"
#include "support/gui/Stage.h"

#include <gtest/gtest.h>

namespace bt6::ui::edit {
namespace {

using juce::KeyPress;

logic::LaneHit hitAt(std::int64_t position, float velocity = 0.5f)
{
    return {.key = {1, position}, .position = position, .velocity = velocity};
}

/// A thousand pixels of a hundred samples each.
class DetailLaneTest : public testing::Test {
protected:
    DetailLaneTest()
    {
        stage.show(lane);
        lane.setViewMode(ViewMode::Drum);
        lane.setTimeline(1'000'000, 48000);
        lane.setView(100'000, 0);
        lane.setHits(std::vector{hitAt(20'000), hitAt(50'000), hitAt(70'000)});

        lane.onSelectHit = [this](HitKey key) { note("select", key.position); };
        lane.onToggleHit = [this](HitKey key) { note("toggle", key.position); };
        lane.onSelectHits = [this](const auto& keys) { note("range", std::ssize(keys)); };
        lane.onSeek = [this](std::int64_t position) { note("seek", position); };
        lane.onAddHit = [this](std::int64_t position) { note("add", position); };
        lane.onMoveHit = [this](HitKey, std::int64_t delta, std::optional<float> velocity) {
            note("move", delta);
            // value() throws on an empty optional, so a drag that reports no velocity fails the
            // test.
            note("to", std::lround(velocity.value() * 100.0f));
        };
        lane.onNudgeHit = [this](HitKey, std::int64_t delta, float, std::uint32_t gesture) {
            note("nudge", delta);
            note("in", gesture);
        };
    }

    void note(const std::string& what, std::int64_t value) { reports += what + " " + std::to_string(value) + "; "; }
    // Empties the string as it reads it, so a later check sees new reports alone.
    std::string takeReports() { return std::exchange(reports, {}); }
    juce::Point<int> headAt(int x) const { return {x, static_cast<int>(lane.logic.metrics().headY(0.5f)) - 3}; }

    test::ManualClock clock;
    test::Stage stage{1000, 300};
    DetailLane lane{"DetailLane", clock};
    std::string reports;
};

TEST_F(DetailLaneTest, OnlyAMarkersHeadTakesAClick)
{
    lane.setClickSeeks(true);
    test::click(lane, headAt(503));
    test::click(lane, headAt(200), test::ctrlKey);
    test::click(lane, {500, 280});
    test::drag(lane, {150, 280}, {500, 280}, test::shiftKey);
    // The click at 503 seeks to the hit's own 50000, not to 50300. With Ctrl the hit is toggled
    // without a seek, and below the heads a click seeks and selects nothing. The Shift drag covers
    // 15000 to 50000, which takes in two of the three hits.
    EXPECT_EQ(takeReports(), "select 50000; seek 50000; toggle 20000; seek 50000; range 2; ");
}

/// A window whose focus the test moves as a window system does: it is focused as soon as it is asked to be, and
/// hears of that only when the test sends it the news.
class ScriptedWindow : public juce::ComponentPeer {
public:
    using ComponentPeer::ComponentPeer;
    bool focused = false;

    bool isFocused() const override { return focused; }
    // Sets the flag without calling handleFocusGain; the test does that itself, later.
    void grabFocus() override { focused = true; }
    void toFront(bool takeKeyboardFocus) override { focused |= takeKeyboardFocus; }
    void* getNativeHandle() const override { return nullptr; }
    void setVisible(bool) override {}
    void setTitle(const juce::String&) override {}
    void setBounds(const juce::Rectangle<int>& bounds, bool) override { area = bounds; }
    juce::Rectangle<int> getBounds() const override { return area; }
    juce::Point<float> localToGlobal(juce::Point<float> point) override { return point + area.getPosition().toFloat(); }
    juce::Point<float> globalToLocal(juce::Point<float> point) override { return point - area.getPosition().toFloat(); }
    void setMinimised(bool) override {}
    bool isMinimised() const override { return false; }
    bool isShowing() const override { return true; }
    void setFullScreen(bool) override {}
    bool isFullScreen() const override { return false; }
    void setIcon(const juce::Image&) override {}
    bool contains(juce::Point<int> point, bool) const override { return area.withZeroOrigin().contains(point); }
    OptionalBorderSize getFrameSizeIfPresent() const override { return {}; }
    juce::BorderSize<int> getFrameSize() const override { return {}; }
    bool setAlwaysOnTop(bool) override { return false; }
    void toBehind(ComponentPeer*) override {}
    void repaint(const juce::Rectangle<int>&) override {}
    void performAnyPendingRepaintsNow() override {}
    void setAlpha(float) override {}
    juce::StringArray getAvailableRenderingEngines() override { return {}; }
    void textInputRequired(juce::Point<int>, juce::TextInputTarget&) override {}

private:
    juce::Rectangle<int> area;
};

struct ScriptedStage : test::Stage {
    using Stage::Stage;
    // JUCE calls this from addToDesktop and takes ownership of the returned peer.
    juce::ComponentPeer* createNewPeer(int flags, void*) override { return new ScriptedWindow(*this, flags); }
};

/// A dialog closed and the window was left with a button of its own focused: the click on a hit that brings the window
/// back gives the lane the keys, so the first Delete removes the hit.
TEST_F(DetailLaneTest, AClickThatBringsTheWindowBackGivesItTheKeys)
{
    ScriptedStage window(1000, 300);
    window.show(lane);
    juce::TextButton button("Save");
    window.addAndMakeVisible(button);
    button.setBounds(0, 0, 60, 20);
    window.addToDesktop(0);
    auto& peer = dynamic_cast<ScriptedWindow&>(*window.getPeer());
    peer.grabFocus();
    peer.handleFocusGain();
    button.grabKeyboardFocus();
    ASSERT_TRUE(button.hasKeyboardFocus(false));

    // The dialog takes the focus and closes; the press on the hit activates the window, which hears of it after.
    peer.focused = false;
    peer.handleFocusLoss();
    int removals = 0;
    lane.onRemoveHit = [&removals] { ++removals; };
    test::click(lane, headAt(503));
    // On gaining focus JUCE hands the keys back to the component that last had them in the window,
    // which is the button unless the lane has claimed them. The pump then lets posted messages run
    // before the focus is checked.
    peer.handleFocusGain();
    test::pumpPending();

    ASSERT_EQ(juce::Component::getCurrentlyFocusedComponent(), &lane);
    test::pressKey(lane, juce::KeyPress::deleteKey);
    EXPECT_EQ(removals, 1);
    window.removeFromDesktop();
}

TEST_F(DetailLaneTest, ADragMovesTimeAndVelocityWithinTheirLimits)
{
    test::drag(lane, headAt(500), headAt(530).translated(0, -60));
    test::drag(lane, headAt(200), {-500, 900});
    // The first drag covers 30 pixels, 3000 samples, and 60 pixels up raise the velocity from 50
    // to 72. The second would take its hit 70,000 samples back but stops at -19000, leaving it at
    // 1000, with the velocity held at 6.
    EXPECT_EQ(takeReports(), "move 3000; to 72; move -19000; to 6; ");
}

TEST_F(DetailLaneTest, ADragSurvivesNewHitsButNotTheLossOfItsOwn)
{
    test::Press kept(lane, headAt(500));
    kept.moveTo(headAt(510));
    // The dragged hit goes from second to fourth in the list, so the drag has to follow its key
    // and not its index.
    lane.setHits(std::vector{hitAt(100), hitAt(200), hitAt(20'000), hitAt(50'000)});
    kept.release();

    test::Press lost(lane, headAt(500));
    lost.moveTo(headAt(520));
    lane.setHits(std::vector{hitAt(20'000)});
    lost.release();
    EXPECT_EQ(takeReports(), "move 1000; to 50; ");
}

TEST_F(DetailLaneTest, NudgesOfOneHitInQuickSuccessionAreOneGesture)
{
    EXPECT_FALSE(test::pressKey(lane, KeyPress::rightKey));
    lane.setSelection(HitKey{1, 50'000}, {});

    const auto tap = [this](double afterMs, int key, int modifiers) {
        clock.advanceMs(afterMs);
        test::pressKey(lane, key, modifiers);
        lane.keyStateChanged(false);
    };
    tap(0, KeyPress::rightKey, test::shiftKey);
    tap(499, KeyPress::leftKey, test::altKey);
    tap(501, '+', test::shiftKey);
    // The gap of 499 ms keeps the second nudge in gesture 1, and 501 ms starts gesture 2. Shift
    // makes an arrow step 1000 samples and Alt 1, while '+' typed with Shift stays at 100.
    EXPECT_EQ(takeReports(), "nudge 1000; in 1; nudge -1; in 1; nudge 100; in 2; ");
}

TEST_F(DetailLaneTest, LiveModeOnlyPansAndZooms)
{
    lane.setClickSeeks(true);
    lane.setViewMode(ViewMode::Live);
    test::doubleClick(lane, {300, 200});
    test::drag(lane, headAt(500), headAt(400));
    EXPECT_FALSE(test::pressKey(lane, ']'));
    EXPECT_EQ(takeReports(), "");
    EXPECT_EQ(lane.window().start(), 10'000);

    test::turnWheel(lane, {250, 100}, 1.0f);
    EXPECT_DOUBLE_EQ(lane.window().span(), 12'500);
    // Sample 10,000 + 250 × 100 = 35,000 was under the pointer and stays there while the span
    // shrinks to an eighth.
    EXPECT_DOUBLE_EQ(lane.window().sampleAt(250), 35'000);
}

TEST_F(DetailLaneTest, ACrowdedColumnShowsItsTwoLoudestHitsAndTheSelectedOne)
{
    lane.setHits(std::vector{hitAt(1000, 0.2f), hitAt(1020, 0.9f), hitAt(1040, 0.1f), hitAt(1060, 0.6f), hitAt(1100, 0.05f)});
    lane.setSelection(HitKey{1, 1040}, {});

    std::vector<float> shown;
    for (const auto& marker : lane.logic.layout().hits)
        shown.push_back(marker.velocity);
    // The first four hits share pixel column 10, where 0.9 and 0.6 win; 0.05 has column 11 to
    // itself. The selected 0.1 is kept as an extra and comes last, and 0.2 is dropped.
    EXPECT_EQ(shown, (std::vector{0.9f, 0.6f, 0.05f, 0.1f}));
}

TEST(SmoothPlayhead, EasesTowardsReportsAndStopsWhenTheyStop)
{
    SmoothPlayhead playhead;
    playhead.samplesPerSecond = 1000.0;
    playhead.track(0, 0.0);
    EXPECT_EQ(playhead.track(200, 100.0), SmoothPlayhead::Outcome::Tracked);
    playhead.advanceTo(150.0);
    // At one sample per millisecond the playhead stands at 100 when 200 is reported. It takes on
    // 12 of the 100 samples between them, then runs on for 50 ms.
    EXPECT_EQ(playhead.displayed(), 100 + 12 + 50);
    playhead.advanceTo(9000.0);
    // Without new reports it runs no further than 500 samples past the last one, which was 200.
    EXPECT_EQ(playhead.displayed(), 700);
    // A report this far off is jumped to instead of eased towards.
    EXPECT_EQ(playhead.track(50'000, 9000.0), SmoothPlayhead::Outcome::Resynced);
}

TEST(FrameClock, EvensOutLateCallbacks)
{
    constexpr double periodMs = 1000.0 / 60.0;
    FrameClock clock;
    double last = clock.update(0.0, 5000.0);
    for (int frame = 1; frame < 100; ++frame) {
        // The callback comes 0 to 9 ms late in an uneven pattern, 7, 4, 1, 8 and so on, while the
        // first argument advances evenly. The returned times must still lie one period apart to
        // within 0.1 ms.
        const double time = clock.update(frame * periodMs / 1000.0, 5000.0 + frame * periodMs + frame * 7 % 10);
        EXPECT_NEAR(time - last, periodMs, 0.1) << frame;
        last = time;
    }
}

} // namespace
} // namespace bt6::ui::edit
