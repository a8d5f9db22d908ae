/*
 * Lets an undoable command run later in the surroundings it was made in. bindToContext() wraps a
 * command with the map bank and recording, or with the input mode key, that are current at the
 * time. On apply and revert the wrapper switches the backend there, runs the inner command and
 * switches back, whether or not it succeeded. Wrappers merge only when they share the same kind
 * and context.
 */
#include "ui/edit/commands/EditCmd.h"

#include "ui/edit/EditViewModel.h"

#include <string>

namespace bt6::ui::edit {
namespace {

using Operation = bool (EditCmdBase::*)(EditViewModel&);

/// What was changed lies out of sight, so the user keeps the view that they had.
void returnToView(EditViewModel& model, std::optional<HitKey> selection)
{
    model.setSelection(selection);
    model.flushChanges();
}

bool runUnder(map::MapKind bank, EditCmdBase& command, Operation operation, EditViewModel& model)
{
    auto& backend = model.backend();
    // Compared before the switch, since afterwards the two would be equal. When the bank was
    // active already, the command's own selection stands and is not overwritten.
    const bool switching = bank != backend.activeBank();
    const auto selection = model.selection();
    const auto previous = backend.setActiveBank(bank);
    const bool done = (command.*operation)(model);
    backend.setActiveBank(previous);
    if (switching)
        returnToView(model, selection);
    return done;
}

/// Where a change of hits was made: the map and the recording whose hits it holds. Loaded again, a recording has its
/// edits back, and so its steps apply again; on another recording they change nothing.
struct MapContext {
    map::MapKind bank;
    std::string recording;

    bool operator==(const MapContext&) const = default;
};

bool runUnder(const MapContext& madeOn, EditCmdBase& command, Operation operation, EditViewModel& model)
{
    // The recording is checked first, so on another one the backend is not switched at all and the
    // command reports that nothing changed.
    return madeOn.recording == model.backend().recordingIdentity() && runUnder(madeOn.bank, command, operation, model);
}

bool runUnder(int modeKey, EditCmdBase& command, Operation operation, EditViewModel& model)
{
    auto& backend = model.backend();
    // A backend without a mode key counts as being in the right mode, and the command runs as it
    // is.
    if (backend.modeKey().value_or(modeKey) == modeKey)
        return (command.*operation)(model);

    // Taken before the command runs, because its operation may move the selection on settings the
    // user is not looking at.
    const auto selection = model.selection();
    const auto previous = backend.setModeKey(modeKey);
    const bool done = (command.*operation)(model);
    backend.setModeKey(previous);
    returnToView(model, selection);
    return done;
}

template <typename Context>
class BoundEditCmd final : public EditCmdBase {
public:
    BoundEditCmd(std::unique_ptr<EditCmdBase> command, Context madeIn) : inner(std::move(command)), context(madeIn) {}

    bool apply(EditViewModel& model) override { return runUnder(context, *inner, &EditCmdBase::apply, model); }
    bool revert(EditViewModel& model) override { return runUnder(context, *inner, &EditCmdBase::revert, model); }
    const char* name() const override { return inner->name(); }

    std::unique_ptr<EditCmdBase> mergeWith(const EditCmdBase& later) const override
    {
        const auto* next = dynamic_cast<const BoundEditCmd*>(&later);
        // The inner commands are merged unwrapped, since the inner cast would not recognise a
        // wrapper. A null from the inner command keeps the two steps apart.
        auto merged = next != nullptr && next->context == context ? inner->mergeWith(*next->inner) : nullptr;
        return merged != nullptr ? std::make_unique<BoundEditCmd>(std::move(merged), context) : nullptr;
    }

private:
    const std::unique_ptr<EditCmdBase> inner;
    const Context context;
};

using MapBoundEditCmd = BoundEditCmd<MapContext>;
using ModeBoundEditCmd = BoundEditCmd<int>;

} // namespace

std::unique_ptr<EditCmdBase> bindToContext(std::unique_ptr<EditCmdBase> command, EditViewModel& model)
{
    // Noted on the command before it is wrapped, because its own revert() reads it there; the
    // wrapper's field stays empty.
    command->selectionBefore = model.selection();
    // Asked first, so a command that edits hits is bound to its map even though bindsToMode() is
    // true by default.
    if (command->editsHitMap())
        return std::make_unique<MapBoundEditCmd>(
            std::move(command), MapContext{model.backend().activeBank(), model.backend().recordingIdentity()});
    if (const auto modeKey = model.backend().modeKey(); modeKey && command->bindsToMode())
        return std::make_unique<ModeBoundEditCmd>(std::move(command), *modeKey);
    return command;
}

} // namespace bt6::ui::edit
