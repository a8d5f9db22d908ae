/*
 * Drags, drops and clicks on a ribbon 200 pixels wide, so one percent is two pixels and the cuts
 * of 25 and 75 percent lie at x 50 and 150. The ribbon's callbacks write into one string, which
 * fixes their order as well as their values.
 */
#include "ui/edit/card/PedalPositionRibbon.h"

#include "support/gui/Controls.h"
#include "support/gui/Stage.h"

#include <gtest/gtest.h>

namespace bt6::ui::edit {
namespace {

struct PedalPositionRibbonTest : testing::Test {
    PedalPositionRibbonTest()
    {
        stage.show(ribbon, {0, 0, 200, 41});
        ribbon.setLadder(ladder);
        ribbon.onCutDragBegin = [this](int cut) { calls << "begin " << cut << ";"; };
        ribbon.onCutDrag = [this](int, int percent) { calls << percent << ";"; };
        ribbon.onCutDragEnd = [this] { calls << "end;"; };
        ribbon.onCutDragCancel = [this] { calls << "cancel;"; };
        ribbon.onCutReset = [this](int cut) { calls << "reset " << cut << ";"; };
        ribbon.onMoveRung = [this](int from, int to) { calls << from << " to " << to << ";"; };
        ribbon.onToggleRung = [this](int articulation) { calls << "toggle " << articulation << ";"; };
    }

    PedalLadder ladder{{{1, "Closed"}, {2, "Half"}, {3, "Open"}}, {{0.25f}, {0.75f}}, {{1, "Closed"}, {4, "Foot"}}};
    test::Stage stage{300, 200};
    PedalPositionRibbon ribbon;
    juce::String calls;
};

TEST_F(PedalPositionRibbonTest, ACutDragIsClampedAndSurvivesNewCutsButNotNewRungs)
{
    ribbon.clampCut = [](int, int percent) { return std::min(percent, 71); };
    test::Press press(ribbon, {54, 30});
    press.moveTo({84, 30});
    ribbon.setLadder(ladder);
    press.moveTo({-40, 30});
    press.moveTo({190, 30});
    std::swap(ladder.rungs[0], ladder.rungs[1]);
    ribbon.setLadder(ladder);
    press.moveTo({100, 30});
    press.release();
    // The press at 54 keeps its 4 pixels from the cut, so 84 gives 25 + 15 = 40. At -40 the cut
    // stops at 1, and clampCut holds 190 to 71. The swapped rungs cancel the drag, after which the
    // move and the release report nothing.
    EXPECT_EQ(calls, "begin 0;40;1;71;cancel;");
}

TEST_F(PedalPositionRibbonTest, ASectionMovesOnlyWhenDroppedInAnotherGap)
{
    // The middle section spans 50 to 150: a drop at 90 is before its centre and leaves section 0
    // in place, while 110 is past it and moves the section.
    for (const auto& [from, to, expected] :
         {std::tuple(20, 23, ""), {20, 90, ""}, {20, 110, "0 to 1;"}, {20, 195, "0 to 2;"}, {180, 5, "2 to 0;"}}) {
        calls.clear();
        test::drag(ribbon, {from, 30}, {to, 30});
        EXPECT_EQ(calls, expected) << from << " " << to;
    }
}

TEST_F(PedalPositionRibbonTest, ResetsACutAndOffersTheRungMenu)
{
    test::doubleClick(ribbon, {148, 30});
    test::click(ribbon, test::rightButton);
    test::chooseMenuItem(stage, "Foot");
    // Both presses of the double click begin and end a drag before the reset arrives.
    EXPECT_EQ(calls, "begin 1;end;begin 1;end;reset 1;toggle 4;");
}

} // namespace
} // namespace bt6::ui::edit
