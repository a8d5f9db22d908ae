#pragma once

#include "params/lane/LaneSynthState.h"
#include "ui/synthed/logic/EditorGrid.h"
#include "ui/widgets/buttons/B6IconButton.h"
#include "ui/widgets/buttons/B6Toggle.h"
#include "ui/widgets/choices/B6DropChip.h"
#include "ui/widgets/choices/B6SegmentGroup.h"
#include "ui/widgets/undo/ParamUndo.h"
#include "ui/widgets/undo/ParameterButtonUndo.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

namespace bt6::ui::synthed {

/// The synth editor's title row: the lane's name, the factory recipes, the A/B slots, "Copy to", the synth switch and
/// the close button. Message thread.
class SynthHeader {
public:
    /// What the row's controls do to the editor.
    class Owner {
    public:
        virtual void applyRecipe(int index) = 0;
        virtual void switchSlot(int index) = 0;
        /// A lane, or `allLanes`.
        virtual void copyToLanes(int target) = 0;
        virtual void closeEditor() = 0;
        /// The factory recipe that the record was last set from, or -1.
        virtual int currentRecipe() const noexcept = 0;

    protected:
        ~Owner() = default;
    };

    static constexpr int allLanes = 100;

    /// Builds the controls and adds them to the editor. Without `params` the synth switch binds to nothing.
    SynthHeader(Owner&, juce::Component& editor, int lane, juce::AudioProcessorValueTreeState* params,
                shell::ParamUndo* undo);

    /// The row's controls in the order of the layout's header cells; empty cells are painted by the editor.
    std::array<juce::Component*, logic::headerCount> cells() noexcept;

    /// The chooser names the current recipe, with a dot once the record no longer matches it.
    void showRecipe(const state::LaneSynthState& record);

private:
    Owner& owner;

    juce::Label titleLabel;
    widgets::B6DropChip presetChooser{"Preset"};
    widgets::B6IconButton previousPreset{widgets::Icon::Previous, "Previous preset", widgets::B6IconButton::Variant::FramedMuted};
    widgets::B6IconButton nextPreset{widgets::Icon::Next, "Next preset", widgets::B6IconButton::Variant::FramedMuted};
    widgets::B6SegmentGroup abSlots{{"A", "B"}, widgets::B6SegmentGroup::Style::Standard, "A/B slot"};
    widgets::B6DropChip copyTo{"Copy to"};
    widgets::B6Toggle synthSwitch{"Synth enable"};
    widgets::B6IconButton closeButton{widgets::Icon::Close, "Close synth editor", widgets::B6IconButton::Variant::Framed};
    std::unique_ptr<shell::ParameterButtonUndo> switchBinding;
};

} // namespace bt6::ui::synthed
