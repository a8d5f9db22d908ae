/*
 * Turns a list entry and its lane into the drag payload, returning a default one when there is
 * nothing to drag.
 */
#include "ui/library/ranked/DragInfo.h"

#include "library/ranking/Ranking.h"

namespace bt6::ui::library {

logic::QubDrag dragInfoFor(const QubEntry& entry, int lane)
{
    if (entry.path.empty() || entry.isUninstalledOffer())
        return {};
    // A missing articulation reads as 0, and 17 also ends up as 0.
    const auto articulation = entry.articulation.value_or(0);
    return {entry.path, articulation >= 1 && articulation <= 16 ? static_cast<int>(articulation) : 0,
            entry.isArticulationRow ? lib::DrumType::Unknown : lib::drumTypeOfLane(lane), entry.name};
}

} // namespace bt6::ui::library
