#include "state/records/StackStore.h"

namespace bt6::state {

StackSlot* readySlot(StackStore& store, ParkingStore kind, int lane, int currentLane, int slot) noexcept
{
    if (!isLane(lane) || slot < 0 || slot >= stackSlotCount || (kind == ParkingStore::Shared && lane != currentLane))
        return nullptr;
    auto& stack = kind == ParkingStore::Kit ? store.lanes[lane] : store.shared;
    return stack.present && stack.slots[slot].isSaved() ? &stack.slots[slot] : nullptr;
}

params::ArticulationRecord* storedRouting(StackStore& store, ParkingStore kind, int lane) noexcept
{
    if (!isLane(lane))
        return nullptr;
    auto& routing = (kind == ParkingStore::Kit ? store.laneRouting : store.sharedRouting)[lane];
    return routing.present ? &routing : nullptr;
}

} // namespace bt6::state
