/*
 * Performs undoable actions on the editor's history and steps either that history or the one a
 * page has registered. Both ways of adding an action end in `append`, which reports a change only
 * when the action succeeded.
 */
#include "ui/widgets/undo/UndoHost.h"

namespace bt6::ui::shell {

bool UndoHost::record(const juce::String& stepName, std::unique_ptr<juce::UndoableAction> action)
{
    // A null action must not open an empty transaction; `append` then returns false.
    if (action != nullptr)
        history.beginNewTransaction(stepName);
    return append(std::move(action));
}

bool UndoHost::append(std::unique_ptr<juce::UndoableAction> action)
{
    const bool performed = action != nullptr && history.perform(action.release());
    if (performed)
        history.noteChange();
    return performed;
}

bool UndoHost::undoOrRedo(bool redo)
{
    // A page's history is stepped directly: the hooks and `noteChange` belong to `history` alone.
    const bool stepped = pageHistory == nullptr ? stepHistory(redo) : redo ? pageHistory->redo() : pageHistory->undo();
    if (onChanged)
        onChanged();
    return stepped;
}

bool UndoHost::stepHistory(bool redo)
{
    // A copy, because the step itself may replace the hooks and `before` must get its own `after`.
    const juce::ScopeGuard finish{[after = afterUndoRedo] {
        // The guard runs this on return, after `noteChange`, and also when there was nothing to
        // step.
        if (after)
            after();
    }};
    if (beforeUndoRedo)
        beforeUndoRedo();

    const bool stepped = redo ? history.redo() : history.undo();
    if (stepped)
        history.noteChange();
    return stepped;
}

void UndoHost::setUndoRedoHooks(std::function<void()> before, std::function<void()> after)
{
    beforeUndoRedo = std::move(before);
    afterUndoRedo = std::move(after);
}

void UndoHost::setOverlayManager(juce::UndoManager* manager)
{
    pageHistory = manager;
    if (onChanged)
        onChanged();
}

} // namespace bt6::ui::shell
