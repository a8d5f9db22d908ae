#include "ui/editor/EditorRig.h"
#include "ui/shell/pages/EditPage.h"

namespace bt6::test {
namespace {

class HitEditorTick : public EditorRig {
protected:
    ui::edit::EditView& view = shell.workspace.page<ui::shell::EditPage>(ui::shell::ViewId::Edit)->editView;
    ui::edit::EditViewModel& model = view.model;
};

TEST_F(HitEditorTick, TellsTheModelOnlyOfWhatMovedBehindItsBack)
{
    editor.timerCallback();
    const auto quiet = model.changeGeneration();
    for (int tick = 0; tick < 4; ++tick)
        editor.timerCallback();
    EXPECT_EQ(model.changeGeneration(), quiet);

    juce::MemoryBlock saved;
    processor->getStateInformation(saved);
    processor->setStateInformation(saved.getData(), static_cast<int>(saved.getSize()));
    editor.timerCallback();
    EXPECT_GT(model.changeGeneration(), quiet);
}

TEST_F(HitEditorTick, HandsOverTheEditorsLoadOnce)
{
    ASSERT_TRUE(view.takeMessages);
    view.takeMessages();
    editor.timerCallback();
    editor.timerCallback();
    (void)editor.createComponentSnapshot({0, 0, 200, 100});

    const auto load = view.takeMessages();
    EXPECT_EQ(load.ticks, 2);
    EXPECT_GT(load.tickMs, 0.0);
    EXPECT_GE(load.tickMs, load.longestTickMs);
    EXPECT_EQ(load.paints, 1);
    EXPECT_EQ(view.takeMessages().ticks, 0);
}

} // namespace
} // namespace bt6::test
