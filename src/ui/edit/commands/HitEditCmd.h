#pragma once

#include "map/hits/HitEdit.h"
#include "ui/edit/commands/EditCmd.h"

#include <vector>

namespace bt6::ui::edit::cmds {

/// Every change of hits is an exchange in the map's list of edits: some are taken out and others put in. Undoing it is
/// the same exchange the other way round. An edit keeps its id through that, because other steps know it by it.
/// When the backend refuses one edit, none is made.
class HitEditCmd final : public EditCmdBase {
public:
    explicit HitEditCmd(const char* stepName) : title(stepName) {}

    std::vector<map::HitEdit> takenOut;
    std::vector<map::HitEdit> putIn; ///< Their ids are 0 until they have been made.

    /// Empty leaves the selection alone. Several stay selected through an undo too.
    std::vector<HitKey> selectionAfter;

    bool empty() const noexcept { return takenOut.empty() && putIn.empty(); }

    bool editsHitMap() const override { return true; }
    bool apply(EditViewModel&) override;
    bool revert(EditViewModel&) override;
    std::unique_ptr<EditCmdBase> mergeWith(const EditCmdBase& later) const override;
    const char* name() const override { return title; }

private:
    const char* title;
};

} // namespace bt6::ui::edit::cmds
