/*
 * Drives the value widgets with simulated clicks, drags, keys and typed text, and checks the value
 * each ends up with. The knob tests share a fixture with a range of -2000 to 2000 and a start at
 * 100, wide enough for limits, steps and snapping to show as plain numbers. The others build their
 * own sliders, ribbon or threshold line, because their results depend on exact positions.
 */
#include "support/gui/Controls.h"
#include "support/gui/Snapshot.h"
#include "support/gui/Stage.h"
#include "ui/widgets/Widgets.h"

#include <gmock/gmock.h>

namespace bt6::ui::widgets {
namespace {

using namespace test;

class Knob : public testing::Test {
protected:
    Knob()
    {
        knob.setLabel("Amount");
        knob.setRange(-2000.0, 2000.0);
        knob.setValue(100.0, juce::dontSendNotification);
        stage.show(knob, {0, 0, 60, 74});
    }

    void openEntry() { doubleClick(knob, knob.readoutBounds().getCentre()); }

    Stage stage{400, 300};
    B6Knob knob;
};

TEST_F(Knob, TakesTypedValuesAndLimitsThem)
{
    // Covers a typographic minus with a decimal comma and a unit, a factor of a thousand, left and
    // centre as pan positions, and infinity, which ends at the top of the range.
    const std::pair<const char*, double> cases[] = {{"−12,5 dB", -12.5}, {"1.5k", 1500}, {"L30", -30}, {"C", 0}, {"inf", 2000}};
    for (const auto& [text, value] : cases) {
        openEntry();
        typeValue(stage, text);
        EXPECT_EQ(knob.getValue(), value) << text;
        EXPECT_EQ(findValueField(stage), nullptr) << text;
    }

    // The conversion comes before the limit: -3 becomes -3000 and is then held at -2000.
    knob.toValue = [](double typed) { return typed * 1000.0; };
    openEntry();
    typeValue(stage, "-3");
    EXPECT_EQ(knob.getValue(), -2000.0);
}

TEST_F(Knob, KeepsTheFieldOpenForUnreadableTextAndKeepsTheValueForUntouchedText)
{
    // The field shows this value as 100. Entering that same text must keep 100.4, or opening and
    // closing the field would round the value.
    knob.setValue(100.4);
    openEntry();
    typeValue(stage, "abc");
    ASSERT_NE(findValueField(stage), nullptr);
    // The field is 72 wide over a knob of 60 and would start at -6 if centred, so it is moved to
    // stay on the stage.
    EXPECT_EQ(findValueField(stage)->getBounds(), juce::Rectangle(0, 26, 72, 22));

    typeValue(stage, "100");
    EXPECT_EQ(findValueField(stage), nullptr);
    EXPECT_NEAR(knob.getValue(), 100.4, 1e-9);
}

TEST_F(Knob, ItsMenuResetsAndTypesWithoutDragging)
{
    knob.setDefaultValue(50.0);
    // The range of 4000 takes 140 pixels, so 7 pixels upwards add 200.
    dragBy(knob, {0, -7});
    EXPECT_NEAR(knob.getValue(), 300.0, 1e-3);

    // With the left button these 70 pixels would add 2000. With the right one they open the menu
    // and leave the value at 300.
    dragBy(knob, {0, -70}, rightButton);
    EXPECT_NEAR(knob.getValue(), 300.0, 1e-3);
    saveSnapshot(stage, "value-menu", 2.0f);
    chooseMenuItem(stage, "Reset to default (50)");
    EXPECT_EQ(knob.getValue(), 50.0);

    click(knob, rightButton);
    chooseMenuItem(stage, "Type a value…");
    saveSnapshot(stage, "value-field", 2.0f);
    typeValue(stage, "7");
    EXPECT_EQ(knob.getValue(), 7.0);
}

TEST_F(Knob, SnapsToTheCentreOnlyWhenBipolarAndDragged)
{
    knob.setBipolar(true);
    // A key step is 1 percent of the range, here 40, and doesn't snap. The drag of one pixel that
    // follows reaches about 89, which is near enough to the centre to become 0.
    pressKey(knob, juce::KeyPress::downKey);
    EXPECT_EQ(knob.getValue(), 60.0);
    dragBy(knob, {0, -1});
    EXPECT_EQ(knob.getValue(), 0.0);
}

TEST_F(Knob, ACancelledDragEndsOnceAndMovesNoFurther)
{
    int ends = 0;
    knob.onDragEnd = [&] { ++ends; };
    Press press(knob, {30, 30});
    // Ends the drag while the button is still down. The move and release that follow must neither
    // change the value nor report a second end.
    knob.cancelInteraction();
    EXPECT_EQ(ends, 1);
    press.moveTo({30, 0});
    press.release();
    EXPECT_EQ(ends, 1);
    EXPECT_NEAR(knob.getValue(), 100.0, 1e-6);
}

TEST(TouchTarget, NeighboursShareTheGapAndRealControlsWin)
{
    Stage stage(200, 100);
    B6Button button("Below");
    B6HSlider upper("Upper"), lower("Lower");
    stage.show(button, {150, 0, 40, 20});
    stage.show(upper, {10, 20, 180, 14});
    stage.show(lower, {10, 40, 180, 14});

    // Resets both sliders, clicks whatever component the stage finds at the point, and tells from
    // the values which slider took the click.
    const auto clickStage = [&](juce::Point<int> point) {
        upper.setValue(0.0);
        lower.setValue(0.0);
        auto& hit = *stage.getComponentAt(point);
        click(hit, hit.getLocalPoint(&stage, point));
        return upper.getValue() > 0.0 ? "upper" : lower.getValue() > 0.0 ? "lower" : "neither";
    };
    // The sliders cover y 20 to 34 and 40 to 54 and take clicks a little outside. The gap of 6 is
    // split, so 37 still goes to the upper one and 38 to the lower. At (160, 17) the button lies
    // under the point and wins, and y 60 is too far from both.
    EXPECT_STREQ(clickStage({100, 17}), "upper");
    EXPECT_STREQ(clickStage({100, 37}), "upper");
    EXPECT_STREQ(clickStage({100, 38}), "lower");
    EXPECT_STREQ(clickStage({160, 17}), "neither");
    EXPECT_STREQ(clickStage({100, 60}), "neither");
}

TEST(RangeRibbon, MovesTheNearerThumbInWholeStepsAndKeepsThemApart)
{
    B6RangeRibbon ribbon("Velocity", B6RangeRibbon::Variant::Range);
    ribbon.setSize(300, 12);
    std::pair<double, double> reported;
    ribbon.onRangeChange = [&](double low, double high) { reported = {low, high}; };

    // 200 of 300 pixels is 66.7 percent, reported as 67. The second drag takes the low thumb far
    // past the high one, and it stops at 63, four steps short.
    drag(ribbon, {150, 6}, {200, 6});
    EXPECT_EQ(reported, std::pair(0.0, 67.0));
    drag(ribbon, {10, 6}, {290, 6});
    EXPECT_EQ(reported, std::pair(63.0, 67.0));
}

TEST(ThresholdLine, FollowsThePointerInItsParentUnlessLocked)
{
    Stage stage(400, 200);
    B6ThresholdLine line("THRESHOLD line", B6ThresholdLine::Variant::Threshold);
    stage.show(line, {0, 80, 400, 40});
    line.valueFromPosition = [](double share) { return -80.0 * share; };
    line.setTag("KICK");

    // The line's centre moves from y 100 to 50 in a parent 200 high. That is a share of 0.25, and
    // -80 * 0.25 gives -20.
    dragBy(line, {0, -50});
    EXPECT_EQ(line.labelText().toStdString(), "THRESHOLD (KICK) −20.0 dB");
    line.setRaisedFloor(true);
    EXPECT_DOUBLE_EQ(line.getValue(), -35.6);
    doubleClick(line);
    EXPECT_EQ(line.getValue(), -48.0);

    int menus = 0;
    line.onRightClick = [&](const auto&) { ++menus; };
    dragBy(line, {0, 50}, rightButton);
    EXPECT_TRUE(line.hitTest(50, 32) && !line.hitTest(50, 33));
    // A locked line keeps its value and no longer takes the pointer along its length, so clicks
    // there reach what lies behind. The part near the right end still responds.
    line.locked = true;
    dragBy(line, {0, 50});
    EXPECT_EQ(line.getValue(), -48.0);
    EXPECT_EQ(menus, 1);
    EXPECT_TRUE(line.hitTest(380, 20) && !line.hitTest(50, 20));
}

} // namespace
} // namespace bt6::ui::widgets
