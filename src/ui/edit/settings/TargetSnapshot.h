#pragma once

#include "ui/edit/EditViewModel.h"

namespace bt6::ui::edit {

/// What a gesture was begun on. It is recorded only while that is still what the panels edit.
struct TargetSnapshot {
    LayerRef target;
    ViewMode mode{};
    const Instrument* instrument = nullptr;
    std::uint64_t revision = 0;

    static TargetSnapshot of(const EditViewModel& model)
    {
        const auto target = model.layerTarget();
        return {target, model.mode(), model.backend().slotInstrument(target.lane, target.slot), model.backend().instrumentRevision()};
    }

    /// Whether the set is still loaded somewhere, so that an abandoned gesture can be taken back there.
    bool stillExists(const EditViewModel& model) const
    {
        const auto where = model.resolveSlot(target);
        return where && mode == model.mode() && revision == model.backend().instrumentRevision() &&
               instrument == model.backend().slotInstrument(where->lane, where->slot);
    }

    bool operator==(const TargetSnapshot&) const = default;
};

} // namespace bt6::ui::edit
