#pragma once

#include "library/reverb/LaneReverbSources.h"
#include "ui/widgets/undo/ParkedRecords.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

namespace bt6::ui::editor {

/// A lane's change of morph bank as an undo step. It holds both banks, so undoing and redoing read no file, and it is
/// recorded when the change is already in effect. Undone from the other input mode, it hands the path to that mode's
/// parked lane instead. Message thread.
class MorphBankAction final : public juce::UndoableAction {
public:
    using MorphState = reverb::LaneReverbSources::MorphState;
    using Apply = std::function<void(int lane, const MorphState&)>;

    /// `owner` may be null; then the state is always applied to the live lane.
    MorphBankAction(int lane, MorphState after, MorphState before, shell::ParkedRecords* owner, Apply apply);

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override { return 10; }
    juce::UndoableAction* createCoalescedAction(juce::UndoableAction*) override { return nullptr; }

private:
    void applyState(const MorphState&);

    const int lane;
    const MorphState after, before;
    shell::ParkedRecords* const owner;
    const int ownerKey;
    const Apply apply;
    bool firstPerform = true;
};

} // namespace bt6::ui::editor
