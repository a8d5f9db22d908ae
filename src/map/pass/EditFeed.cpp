/*
 * Sorts the map's window-matched edits on enabled lanes into the plan's per-lane lists. Removals
 * not yet covered by analysis become bare positions, while modifying edits whose anchor is missing
 * become records built by `unanchoredEditOf`. Both lists fill in the order of the map's edits and
 * are put in order of position at the end.
 */
#include "map/pass/EditFeed.h"

namespace bt6::map {
namespace {

UnanchoredEdit unanchoredEditOf(const HitMap& map, const HitEdit& edit) noexcept
{
    const auto windowStart = map.editWindowPosition(edit);
    // A negative result means that no window start could be found; the edit's own position then
    // stands in, so the record still sorts.
    const bool resolved = windowStart >= 0;
    return {.position = resolved ? windowStart : edit.position,
            .editPosition = edit.position,
            .value = edit.value,
            .id = edit.id,
            .amount = edit.amount,
            .kind = edit.kind,
            .articulation = static_cast<std::int8_t>(edit.articulation),
            .resolved = resolved,
            .fingerprintPending = !resolved && edit.has(HitEdit::FingerprintPending)};
}

} // namespace

void feedEdits(const HitMap& map, const CoverageTable& coverage, TriggerPlan& plan)
{
    plan.windowConstants = {windowTolerance(map.rate), editReach(map.rate), windowFrames(map.factor)};

    for (const HitEdit& edit : map.edits) {
        if (!edit.has(HitEdit::WindowMatch) || !map.isEnabled(edit.lane))
            continue;
        if (edit.kind == HitEditKind::Remove && coverage.stateAt(edit.lane, edit.position) < CoverageState::Analysed)
            plan.removedPositions[edit.lane].push_back(edit.position);
        else if (edit.modifiesHit() && edit.anchorMissing)
            plan.unanchoredEdits[edit.lane].push_back(unanchoredEditOf(map, edit));
    }

    for (int lane = 0; lane < core::laneCount; ++lane) {
        // Stable, so edits that share a position stay in the map's order.
        std::ranges::stable_sort(plan.unanchoredEdits[lane], {}, &UnanchoredEdit::position);
        std::ranges::sort(plan.removedPositions[lane]);
    }
}

} // namespace bt6::map
