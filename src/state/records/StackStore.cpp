/*
 * Looks up parked slots and routing, returning pointers into the caller's store, or null when
 * nothing usable is there.
 */
#include "state/records/StackStore.h"

namespace bt6::state {

StackSlot* readySlot(StackStore& store, ParkingStore kind, int lane, int currentLane, int slot) noexcept
{
    // These tests must come before the lookups, which index by lane and slot without a check of
    // their own.
    if (!core::isLane(lane) || slot < 0 || slot >= core::stackSlotCount ||
        (kind == ParkingStore::Shared && lane != currentLane))
        return nullptr;
    auto& stack = store.stack(kind, lane);
    return stack.present && stack.slots[slot].isSaved() ? &stack.slots[slot] : nullptr;
}

params::ArticulationRecord* storedRouting(StackStore& store, ParkingStore kind, int lane) noexcept
{
    if (!core::isLane(lane))
        return nullptr;
    auto& routing = store.routing(kind, lane);
    return routing.present ? &routing : nullptr;
}

} // namespace bt6::state
