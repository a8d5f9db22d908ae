/*
 * Moves impulse response selections, morph paths and slot instruments into and out of the live
 * lanes, skipping a selection or path that is already in place and noting in changed when one was
 * applied.
 */
#include "processor/modes/StripEnvironment.h"

namespace bt6 {

std::string StripEnvironment::loadLaneMorphFile(int lane, const std::string& path)
{
    if (core::isLane(lane))
        session.synths.morphPaths[lane] = path;
    return context.reverbs.loadMorphFile(lane, path);
}

params::LaneSnapshot StripEnvironment::snapshotLaneParams(int lane)
{
    return core::isLane(lane) ? params::snapshotLaneParams(lane, *this) : params::LaneSnapshot{};
}

void StripEnvironment::applyLaneIrSelection(int lane, const state::IrSelection& selection)
{
    if (selection == laneIrSelection(lane))
        return;
    context.reverbs.restoreSelection(lane, selection);
    changed = true;
}

void StripEnvironment::applyLaneMorphPath(int lane, const std::string& path)
{
    if (path == laneMorphPath(lane))
        return;
    loadLaneMorphFile(lane, path);
    changed = true;
}

void StripEnvironment::parkSlotInstruments(int lane, params::ParkingStore store)
{
    auto& parked = warm.instruments(store, lane);
    for (int slot = 0; slot < core::stackSlotCount; ++slot) {
        // Assigned even when null, so that an empty live slot also clears an older instrument from
        // the cache.
        parked[slot] = context.engine.slotInstrument(lane, slot);
        if (parked[slot]) {
            context.engine.exchangeSlotInstrument(lane, slot, nullptr);
            ++movedInstruments;
        }
    }
}

void StripEnvironment::restoreSlotInstruments(int lane, params::ParkingStore store)
{
    // Taking the whole row empties the cache, so an instrument that no longer matches its slot is
    // not kept. The lane's stack table must already hold the restored slots, since the match is
    // made against it.
    const auto parked = std::exchange(warm.instruments(store, lane), {});
    for (int index = 0; index < core::stackSlotCount; ++index) {
        if (const auto& slot = laneStackTable(lane)[index]; slot.filled && comesFrom(parked[index], slot.path)) {
            context.engine.exchangeSlotInstrument(lane, index, parked[index]);
            ++movedInstruments;
        }
    }
    // Comes last, when the matching instruments are already back in their slots.
    stacks.reloadLaneStack(lane);
}

} // namespace bt6
