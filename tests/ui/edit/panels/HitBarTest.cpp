/*
 * Checks which controls the hit bar offers in each view mode and what it reports when they are
 * used. The bar sits at the bottom of a taller stage, and a control counts as offered when a
 * pointer at its centre would hit it. The other tests follow one retrigger edit from preview to
 * commit and one choice from the alignment menu.
 */
#include "ui/edit/panels/HitBar.h"

#include "support/gui/Controls.h"
#include "support/gui/Snapshot.h"
#include "support/gui/Stage.h"
#include "ui/edit/model/ViewMode.h"

#include <gtest/gtest.h>

namespace bt6::ui::edit {
namespace {

struct HitBarTest : testing::Test {
    HitBarTest()
    {
        stage.show(bar, {0, 100, 900, 50});
        bar.setModelState(ViewMode::Drum);
    }

    bool isReachable(const std::string& title)
    {
        // The bounds are relative to the control's parent, so this works for direct children of
        // the bar. A hidden or covered control is not what getComponentAt finds, so it counts as
        // unreachable.
        auto& control = test::control(bar, title);
        return bar.getComponentAt(control.getBounds().getCentre()) == &control;
    }

    test::Stage stage{900, 150};
    HitBar bar;
};

TEST_F(HitBarTest, EachModeOffersItsOwnControls)
{
    EXPECT_FALSE(isReachable("RESET"));
    bar.setResetCount(3);
    EXPECT_TRUE(test::control<juce::Button>(bar, "RESET").getTooltip().endsWith("detected (3)"));
    test::saveSnapshot(stage, "hit-bar");

    // The bar starts in Drum, so each step is a real change, and the last one shows that the
    // controls come back. The reset count of 3 stays set throughout.
    for (const auto mode : {ViewMode::Live, ViewMode::Kit, ViewMode::Drum}) {
        bar.setModelState(mode);
        for (const auto* action : {"◂", "▸", "Remove", "Add", "REMOVE SIMILAR", "KEEP SIMILAR", "RESET"})
            EXPECT_EQ(isReachable(action), mode != ViewMode::Live) << action;
        EXPECT_EQ(isReachable("Retrigger slider"), mode == ViewMode::Drum);
        EXPECT_TRUE(isReachable("Alignment"));

        // Two pixels above the slider another component lies in Drum mode; in the other modes that
        // spot belongs to the bar itself.
        const auto justAbove = test::control(bar, "Retrigger slider").getPosition().translated(30, -2);
        EXPECT_EQ(bar.getComponentAt(justAbove) != &bar, mode == ViewMode::Drum);
    }
}

TEST_F(HitBarTest, ARetriggerGesturePreviewsAndCommitsOnceWhateverTheOwnerSetsMeanwhile)
{
    std::vector<std::optional<float>> previews;
    std::vector<float> commits;
    // The preview answers by setting 80 in the middle of the gesture, as an owner might. The edit
    // must not pick that up, or 80 would turn up among the previews or commits.
    bar.onRetriggerPreview = [&](std::optional<float> ms) {
        previews.push_back(ms);
        bar.setRetriggerMs(80.0);
    };
    bar.onRetriggerCommit = [&](float ms) { commits.push_back(ms); };

    bar.setRetriggerMs(41.5);
    EXPECT_EQ(test::control(bar, "Retrigger value").getDescription(), "42 ms");
    test::control<widgets::B6Slider>(bar, "Retrigger slider").openValueEntry();
    test::typeValue(stage, "55");
    // Opening the entry previews the current value, typing previews the new one, and an empty
    // preview ends the edit.
    EXPECT_EQ(previews, (std::vector<std::optional<float>>{41.5f, 55.0f, std::nullopt}));
    EXPECT_EQ(commits, std::vector{55.0f});
}

TEST_F(HitBarTest, TheAlignmentMenuReportsItsChoice)
{
    std::optional<bool> toTransient;
    bar.onAlignmentChosen = [&](bool chosen) { toTransient = chosen; };
    test::click(test::control(bar, "Alignment"));
    test::chooseMenuItem(stage, "Align to Transient");
    EXPECT_EQ(toTransient, true);
}

} // namespace
} // namespace bt6::ui::edit
