/*
 * Turns edit commands into JUCE undoable actions and passes them to the undo host, as a new step
 * or as part of the current one. Doing and undoing share one helper, which holds the backend's
 * read lock and a model batch around the command.
 */
#include "ui/edit/commands/JuceHistorySink.h"

#include "ui/edit/EditViewModel.h"

namespace bt6::ui::edit {
namespace {

class VmAction final : public juce::UndoableAction {
public:
    VmAction(std::unique_ptr<EditCmdBase> carried, EditViewModel& viewModel) : command(std::move(carried)), model(viewModel) {}

    bool perform() override { return inOneBatch(&EditCmdBase::apply); }

    bool undo() override
    {
        model.forgetLastDetectionChange();
        return inOneBatch(&EditCmdBase::revert);
    }

    int getSizeInUnits() override { return 16; }

    juce::UndoableAction* createCoalescedAction(juce::UndoableAction* next) override
    {
        // An action of another type, or a pair of commands that mergeWith declines, gives null,
        // and the two then stay separate actions.
        const auto* later = dynamic_cast<VmAction*>(next);
        auto merged = later != nullptr ? command->mergeWith(*later->command) : nullptr;
        return merged != nullptr ? new VmAction(std::move(merged), model) : nullptr;
    }

private:
    bool inOneBatch(bool (EditCmdBase::*operation)(EditViewModel&))
    {
        // Declared before the guard, so the batch ends while the lock is still held, also when the
        // operation throws.
        const auto reading = model.backend().lockReads();
        model.beginBatch();
        const juce::ScopeGuard close{[this] { model.endBatch(); }};
        return (*command.*operation)(model);
    }

    const std::unique_ptr<EditCmdBase> command;
    EditViewModel& model;
};

} // namespace

bool JuceHistorySink::perform(std::unique_ptr<EditCmdBase> command, EditViewModel& model, bool newStep, const char* stepName)
{
    // Read here because the next line moves the command away.
    const juce::String name = stepName != nullptr ? stepName : command->name();
    auto action = std::make_unique<VmAction>(std::move(command), model);

    // The listeners hear of the change only when the history is at rest, as they may commit a gesture of their own.
    model.beginBatch();
    const juce::ScopeGuard close{[&model] { model.endBatch(); }};
    return newStep ? host.record(name, std::move(action)) : host.append(std::move(action));
}

} // namespace bt6::ui::edit
