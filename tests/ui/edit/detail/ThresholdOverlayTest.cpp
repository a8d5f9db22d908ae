/*
 * Works the threshold and detail lines of a ThresholdOverlay with simulated mouse input and checks
 * what they report and where they are drawn. The fixture shows the overlay on a stage and gives
 * both lines hooks that note their calls: live values go into a map that keeps the latest for each
 * line, set and commit calls into a list in order of arrival. A typical test sets the values,
 * finds a line by its component name, presses or drags in that line's own coordinates and then
 * compares the notes.
 */
#include "ui/edit/detail/ThresholdOverlay.h"

#include "support/gui/Controls.h"
#include "support/gui/Stage.h"

#include <gtest/gtest.h>

namespace bt6::ui::edit {
namespace {

using widgets::B6ThresholdLine;

/// Full scale at 30 pixels from the top, silence at the bottom, a straight display curve.
class ThresholdOverlayTest : public testing::Test {
protected:
    ThresholdOverlayTest()
    {
        stage.show(overlay);
        overlay.setDisplayCurve({1.0f, 1.0f});
        // With this band and the straight curve a level v is drawn at 300 - 270 * v: 0.5 lies at
        // 165, and a step of 0.01 is 2.7 pixels.
        overlay.setBand(30.0f, 300.0f);
        overlay.thresholdHooks = hooksNoting("threshold");
        overlay.detailHooks = hooksNoting("detail");
    }

    // The hooks hold their own copy of the name, so they outlast the argument, and a pointer to
    // the fixture. A set call brings no previous value and is noted with -1, which is no level.
    ThresholdOverlay::LineHooks hooksNoting(const std::string& line)
    {
        return {.onLive = [this, line](float value) { live[line] = value; },
                .onSet = [this, line](float value) { reports.push_back({line + " set", value, -1.0f}); },
                .onCommit = [this, line](float value, float previous) {
                    reports.push_back({line + " commit", value, previous});
                }};
    }

    // Needs a visible line of that name, as it returns a reference.
    B6ThresholdLine& line(const juce::String& name)
    {
        auto* found = test::findVisible(overlay, [&](juce::Component& each) { return each.getName() == name; });
        return *dynamic_cast<B6ThresholdLine*>(found);
    }

    /// The line's centre in its own coordinates.
    static juce::Point<int> centreOf(B6ThresholdLine& line)
    {
        // lineY is the drawn height inside the component; half the component's height stands in
        // while it is unset. The x is a quarter of the way along, not the middle.
        return {line.getWidth() / 4, juce::roundToInt(line.lineY.value_or(line.getHeight() / 2.0f))};
    }

    struct Report {
        std::string what;
        float value, previous;
    };

    // Members are destroyed in reverse order, so the stage outlives the overlay shown on it.
    test::Stage stage{400, 300};
    ThresholdOverlay overlay{"ThresholdOverlay"};
    std::vector<Report> reports;
    std::map<std::string, float> live;
};

TEST_F(ThresholdOverlayTest, ADoubleClickResetsTheThresholdAndReportsTheValueFromBeforeTheFirstClick)
{
    // Both passes use one overlay, so values and reports are set anew each time: the double click
    // of the first pass has left the threshold at its reset value.
    for (const bool kit : {false, true}) {
        overlay.setKitScale(kit, kit ? "KICK" : "");
        overlay.setValues(0.5f, 0.0f);
        reports.clear();
        auto& threshold = line("THRESHOLD line");
        test::doubleClick(threshold, centreOf(threshold));

        // back() needs at least one report, so an empty list ends the test here.
        ASSERT_FALSE(reports.empty()) << kit;
        EXPECT_EQ(reports.back().what, "threshold commit") << kit;
        EXPECT_FLOAT_EQ(reports.back().value, kit ? 0.0f : 0.1875f) << kit;
        EXPECT_NEAR(reports.back().previous, 0.5f, 0.01f) << kit;
        EXPECT_FALSE(overlay.isGestureActive());
    }
}

TEST_F(ThresholdOverlayTest, AClickOrAPressThatHardlyMovesLeavesALineWhereItWasAndReportsNothing)
{
    const float threshold = 0.063f, detail = 0.25f; // -24 dB, and a detail of 75 %
    // The notes are not cleared between passes, because each pass has to leave them empty.
    for (const juce::String name : {"THRESHOLD line", "DETAIL line"})
        for (const int offset : {0, 2, -3}) {
            overlay.setValues(threshold, detail);
            auto& pressed = line(name);
            const auto before = pressed.getValue();
            // The press starts beside the centre and moves back onto it: offset 2 travels 2 pixels
            // up, -3 travels 3 down. A line that jumped to the pointer or followed such a small
            // travel would change its value.
            const auto at = centreOf(pressed).translated(0, offset);
            if (offset == 0)
                test::click(pressed, at);
            else
                test::drag(pressed, at, at.translated(0, -offset));

            EXPECT_EQ(pressed.getValue(), before) << name << " " << offset;
            EXPECT_TRUE(reports.empty()) << name << " " << offset;
            EXPECT_TRUE(live.empty()) << name << " " << offset;
            EXPECT_FALSE(overlay.isGestureActive());
        }

    auto& moved = line("THRESHOLD line");
    // The counter-check: 20 pixels do count as a drag, which gives a single set report and no
    // commit.
    test::drag(moved, centreOf(moved), centreOf(moved).translated(0, -20));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].what, "threshold set");
    EXPECT_GT(reports[0].value, threshold);
}

TEST_F(ThresholdOverlayTest, DetailDraggedToTheBottomIsReportedAsOffDuringAndAfterTheDrag)
{
    overlay.setValues(0.5f, 0.5f);
    auto& detail = line("DETAIL line");
    const auto from = centreOf(detail);
    // 400 pixels down ends well below the band's end at 300, so the value has to stop at exactly
    // 0.
    test::drag(detail, from, from.withY(from.y + 400));

    EXPECT_EQ(live["detail"], 0.0f);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].what, "detail set");
    EXPECT_EQ(reports[0].value, 0.0f);
}

TEST_F(ThresholdOverlayTest, ALockedThresholdStaysPutAndItsMenuUnlocksIt)
{
    overlay.setValues(0.5f, 0.0f);
    overlay.setLocked(true);
    auto& threshold = line("THRESHOLD line");
    const auto before = threshold.getValue();
    const auto labelPoint = threshold.labelBounds().getCentre().toInt();
    test::drag(threshold, labelPoint, labelPoint.withY(labelPoint.y + 100));
    EXPECT_EQ(threshold.getValue(), before);
    EXPECT_TRUE(reports.empty());

    // The optional tells "never asked" from "asked for false", which is what unlocking asks for.
    std::optional<bool> asked;
    overlay.onLockChanged = [&](bool locked) { asked = locked; };
    const auto farRight = labelPoint.withX(threshold.getWidth() - 40);
    test::click(threshold, farRight, test::rightButton);
    // A JUCE popup menu is modal while it is open, so it can be found here without a name.
    auto* menu = juce::Component::getCurrentlyModalComponent();
    ASSERT_NE(menu, nullptr);
    EXPECT_NEAR(menu->getScreenX(), threshold.localPointToGlobal(farRight).x, 200) << "the menu opens at the pointer";
    test::chooseMenuItem(stage, "Unlock threshold");
    EXPECT_EQ(asked, false);
}

TEST_F(ThresholdOverlayTest, LinesSitWhereTheDisplayCurveDrawsTheirLevel)
{
    overlay.setDisplayCurve({2.0f, 1.0f});
    overlay.setValues(0.5f, 0.125f);
    // lineY counts from the top of the line's component; adding getY() turns it into the overlay's
    // coordinates, in which the band is given.
    const auto centreY = [this](const juce::String& name) {
        auto& each = line(name);
        return each.getY() + juce::roundToInt(*each.lineY);
    };
    // The 2 in the curve doubles the level. 0.5 becomes full scale and sits at 30; 0.125 becomes
    // 0.25, which is 67.5 pixels above the bottom, rounded to 68, so at 232.
    EXPECT_EQ(centreY("THRESHOLD line"), 30);
    EXPECT_EQ(centreY("DETAIL line"), 300 - juce::roundToInt(270 * 0.25));
}

TEST_F(ThresholdOverlayTest, TheDetailLabelStepsAsideOnlyWhileTheLabelsWouldMeet)
{
    auto& threshold = line("THRESHOLD line");
    auto& detail = line("DETAIL line");
    overlay.setValues(0.5f, 0.49f);
    // The lines are only 2.7 pixels apart, so the detail label moves over by the width of the
    // threshold's label and a gap of 6.
    EXPECT_FLOAT_EQ(detail.labelOffset, threshold.labelBounds(0.0f).getWidth() + 6.0f);
    // Each label box is in its own line's coordinates, so both are shifted by their line's
    // position before they are compared.
    const auto moved = detail.labelBounds() + detail.getPosition().toFloat();
    EXPECT_FALSE(moved.intersects(threshold.labelBounds() + threshold.getPosition().toFloat()));

    // Now 216 pixels lie between the lines, and the offset has to return to 0 instead of keeping
    // its last value.
    overlay.setValues(0.9f, 0.1f);
    EXPECT_EQ(detail.labelOffset, 0.0f);
}

} // namespace
} // namespace bt6::ui::edit
