#pragma once

#include "map/hits/HitEdit.h"
#include "ui/edit/commands/EditCmd.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bt6::map {
struct HitMap;
}

namespace bt6::ui::edit {
class EditBackend;
}

namespace bt6::ui::edit::cmds {

/// Every change of hits is an exchange in the map's list of edits: some are taken out and others put in. Undoing it is
/// the same exchange the other way round. An edit keeps its id through that, because other steps know it by it.
/// When the backend refuses one edit, none is made.
class HitEditCmd final : public EditCmdBase {
public:
    explicit HitEditCmd(std::string stepName) : title(std::move(stepName)) {}

    std::vector<map::HitEdit> takenOut;
    std::vector<map::HitEdit> putIn; ///< Their ids are 0 until they have been made.

    /// Empty leaves the selection alone. Several stay selected through an undo too.
    std::vector<HitKey> selectionAfter;

    /// The map and the analysis of its hits that a change was worked out on.
    struct Basis {
        const map::HitMap* map = nullptr;
        int rate = 0;
        std::uint64_t featureGeneration = 0;

        bool operator==(const Basis&) const = default;
    };
    /// A change chosen by how the hits sound holds only on that basis: undone or redone on any other, it changes nothing.
    std::optional<Basis> basis;
    static Basis basisOf(const EditBackend&);

    /// The hit such a change was chosen by. Outside kit mode the user may move the track's hits to another lane; on
    /// the way back in, the change goes where that hit is by then.
    struct Reference {
        HitKey key;
        std::int64_t onset = 0; ///< its window's start, which tells it from another hit at the same position
    };
    std::optional<Reference> reference;

    bool empty() const noexcept { return takenOut.empty() && putIn.empty(); }

    bool editsHitMap() const override { return true; }
    bool apply(EditViewModel&) override;
    bool revert(EditViewModel&) override;
    std::unique_ptr<EditCmdBase> mergeWith(const EditCmdBase& later) const override;
    const char* name() const override { return title.c_str(); }

    /// The command's own name, when it differs from the step's.
    std::string title;

private:
    void followReference(EditViewModel&);
};

} // namespace bt6::ui::edit::cmds
