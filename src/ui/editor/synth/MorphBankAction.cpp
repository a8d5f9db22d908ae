/*
 * Moves one lane between two stored morph banks as the undo history asks, sending the whole state
 * to the live lane or, when the input mode has since changed, only its path to the parked one.
 */
#include "ui/editor/synth/MorphBankAction.h"

namespace bt6::ui::editor {

MorphBankAction::MorphBankAction(int laneIndex, MorphState chosen, MorphState previous,
                                 shell::ParkedRecords* records, Apply applyState)
    : lane(laneIndex), after(std::move(chosen)), before(std::move(previous)), owner(records),
      ownerKey(records != nullptr ? records->currentModeKey() : -1), apply(std::move(applyState))
{}

bool MorphBankAction::perform()
{
    // The exchange lets the first call pass without effect; later calls, the redos, apply the
    // bank.
    if (!std::exchange(firstPerform, false))
        applyState(after);
    return true;
}

bool MorphBankAction::undo()
{
    applyState(before);
    return true;
}

void MorphBankAction::applyState(const MorphState& state)
{
    if (owner != nullptr && ownerKey >= 0 && owner->currentModeKey() != ownerKey) {
        owner->setParkedText(ownerKey, lane, state.path);
        return;
    }
    apply(lane, state);
}

} // namespace bt6::ui::editor
