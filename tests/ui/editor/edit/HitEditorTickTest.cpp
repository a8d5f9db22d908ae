#include "support/gui/ScriptedChoosers.h"
#include "ui/editor/EditorRig.h"
#include "ui/shell/pages/EditPage.h"
#include "ui/widgets/displays/B6StatePill.h"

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
    ASSERT_NE(view.hooks.diagnostics, nullptr);
    auto& diagnostics = *view.hooks.diagnostics;
    diagnostics.takeMessages();
    editor.timerCallback();
    editor.timerCallback();
    (void)editor.createComponentSnapshot({0, 0, 200, 100});

    const auto load = diagnostics.takeMessages();
    EXPECT_EQ(load.ticks, 2);
    EXPECT_GT(load.tickMs, 0.0);
    EXPECT_GE(load.tickMs, load.longestTickMs);
    EXPECT_EQ(load.paints, 1);
    EXPECT_EQ(diagnostics.takeMessages().ticks, 0);
}

/// A host's document that the instance is tied to. It leaves the blocks to the engine.
class BoundDocument final : public AraBinding {
public:
    bool isBound() const noexcept override { return true; }
    bool hasZeroLatency() const noexcept override { return false; }
    void prepare(double, int) override {}
    bool prepareLightly(double, int) override { return false; }
    std::optional<PutOffPrepare> editorWillOpen() override { return std::nullopt; }
    void release() override {}
    bool renderBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&, engine::TransportSnapshot&) noexcept override
    {
        return false;
    }
    void poll() override {}
    bool redetectTrack() override { return false; }
    void mapWasRestored() override {}
    midi::HostTimeMap::Ptr timeMap(double) override { return nullptr; }
    void unbind() override {}
};

/// What the hit editor says over its empty detail lane in a plug-in.
juce::String emptyLaneText(const std::shared_ptr<AraBinding>& document)
{
    const auto processor = std::make_unique<Brontal6AudioProcessor>(Extensions{.ara = document});
    Brontal6AudioProcessorEditor editor{*processor, std::make_unique<ScriptedChoosers>()};
    editor.setBounds(0, 0, 1480, 920);
    editor.timerCallback();
    const auto* pill = findControl<ui::widgets::B6StatePill>(editor, "Empty detail chip");
    return pill != nullptr && pill->isVisible() ? pill->text : juce::String();
}

TEST(HitEditorStatus, AsksToPlayOnlyWhereTheHostDoesNotHandOverTheTrack)
{
    EXPECT_EQ(emptyLaneText(nullptr), "Play to capture waveform");
    EXPECT_EQ(emptyLaneText(std::make_shared<BoundDocument>()), "");
}

} // namespace
} // namespace bt6::test
