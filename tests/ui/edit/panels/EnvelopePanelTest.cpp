/*
 * Drags, clicks and types on the envelope panel and checks the stage times it sends and the order
 * of its gesture calls. The fixture writes each begin, end and cancel as one character into a
 * string, so "()" means one gesture that ended properly. Live and committed values are kept apart,
 * each as attack, hold, release and a flag that the Alt key sets.
 */
#include "ui/edit/panels/EnvelopePanel.h"

#include "support/gui/Controls.h"
#include "support/gui/Snapshot.h"
#include "support/gui/Stage.h"

#include <gtest/gtest.h>

namespace bt6::ui::edit {
namespace {

/// A sample of two seconds across 200 pixels: 10 ms for each.
struct EnvelopePanelTest : testing::Test {
    EnvelopePanelTest()
    {
        stage.show(panel);
        std::vector<float> decay;
        for (int bar = 0; bar < 100; ++bar)
            decay.push_back(std::exp(-0.06f * static_cast<float>(bar)));
        panel.times.setOutline(decay, 2.0);
        panel.syncFields();

        // The words are string literals, so the pointer each hook keeps stays valid.
        const auto note = [this](const char* word) { return [this, word] { calls += word; }; };
        panel.onGestureBegin = note("(");
        panel.onGestureEnd = note(")");
        panel.onGestureCancel = note("x");
        panel.onLiveChange = [this](float a, float h, float r, bool all) { live = {a, h, r, all}; };
        panel.onCommit = [this](float a, float h, float r, bool all) { committed = {a, h, r, all}; };
    }

    using Sent = std::tuple<float, float, float, bool>;

    test::Stage stage{224, 168};
    EnvelopePanel panel;
    std::string calls;
    std::optional<Sent> live, committed;
};

TEST_F(EnvelopePanelTest, HandlesMoveOneStageEachWithinItsLimits)
{
    // Each handle marks the end of its stage, counted from x 12: 100 ms lies at 22, 100 + 500 at
    // 72, and 1000 at 112.
    const juce::Point attack(22, 9), hold(72, 9), release(112, 105);
    // Travel is in pixels: 20 add 200 ms to the attack, while 190 would make 2000 and stop at
    // 1000. With Shift, 50 pixels add 100 ms instead of 500. Release stops at 1, not 0.
    const struct {
        juce::Point<int> handle;
        int travel, keys;
        Sent expected;
    } cases[] = {
        {attack, 20, 0, {300, 500, 400, false}},
        {attack, 190, 0, {1000, 500, 400, false}},
        {attack, -50, 0, {0, 500, 400, false}},
        {hold, 50, test::shiftKey, {100, 600, 400, false}},
        {release, -90, test::altKey, {100, 500, 1, true}},
        {release, 300, 0, {100, 500, 3400, false}},
    };
    for (const auto& [handle, travel, keys, expected] : cases) {
        // Every case starts from the same times, so none depends on the one before.
        panel.times.set(100, 500, 400);
        calls.clear();
        test::drag(panel, handle, handle.translated(travel, 0), keys);
        EXPECT_EQ(live, expected) << travel;
        EXPECT_EQ(calls, "()");
    }
    test::saveSnapshot(stage, "envelope-panel", 2.0f);
}

TEST_F(EnvelopePanelTest, OnlyARealChangeSwitchesTheEnvelopeOn)
{
    test::click(panel, {12, 9});
    test::click(test::control(panel, "Release"));
    // Each click opens and closes a gesture, yet sends no value.
    EXPECT_EQ(calls, "()()");
    EXPECT_FALSE(panel.times.enabled);
    EXPECT_FALSE(live);

    test::click(test::control(panel, "Hold"), test::rightButton);
    test::typeValue(stage, "250");
    EXPECT_EQ(live, Sent(0, 250, 1, false));
    EXPECT_EQ(calls, "()()()");

    test::doubleClick(panel, {150, 50}, test::altKey);
    // A double click commits -1 for all three stages in place of times.
    EXPECT_EQ(committed, Sent(-1, -1, -1, true));
    EXPECT_FALSE(panel.times.enabled);
}

TEST_F(EnvelopePanelTest, AGestureEndsWhenThePanelGoesFromView)
{
    test::Press press(panel, {12, 9});
    press.moveTo({30, 9});
    stage.setVisible(false);
    EXPECT_EQ(calls, "()");
    press.moveTo({60, 9});
    press.release();
    EXPECT_EQ(calls, "()");
    // The first move counts: 18 pixels of about 10.9 ms each give 195.8 ms. Had the move to 60
    // after hiding still counted, it would be about 522.
    EXPECT_NEAR(std::get<0>(*live), 18 * 2001 / 0.92 / 200, 0.01);
}

TEST_F(EnvelopePanelTest, FieldsNeedHeightAndASample)
{
    // The fields need a height of at least 131 pixels.
    panel.setSize(224, 130);
    EXPECT_EQ(test::findControl(panel, "Hold"), nullptr);
    panel.setSize(224, 131);
    EXPECT_NE(test::findControl(panel, "Hold"), nullptr);
    panel.times.setOutline({}, 0.0);
    // The outline alone does not update the fields; syncFields has to follow it, as in the
    // fixture.
    panel.syncFields();
    EXPECT_EQ(test::findControl(panel, "Hold"), nullptr);
}

} // namespace
} // namespace bt6::ui::edit
