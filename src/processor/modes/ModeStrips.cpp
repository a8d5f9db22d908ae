/*
 * Fills and exchanges the parked strips, stacks and routings, those of the mode family that is not
 * active. Seeding adds entries that are absent and keeps the present ones, so it can be repeated.
 * The swaps first put what the lanes hold into the store of the family being left, then bring in
 * the other family's entries and leave those places empty. The kit store covers every lane for
 * strips and stacks, the shared store just the single lane, while routings cover every lane in
 * both.
 */
#include "processor/modes/ModeStrips.h"

#include "core/log/Log.h"

#include <ranges>

namespace bt6 {
namespace {

using params::ParkingStore;

constexpr std::uint16_t traceStrips = 308, traceStacks = 309;

enum class Occasion { Seeding, EnteringKit, LeavingKit };

Occasion occasionOf(bool enteringKit)
{
    return enteringKit ? Occasion::EnteringKit : Occasion::LeavingKit;
}

/// The lanes whose strips and stacks a store holds.
auto lanesOf(ParkingStore store, int singleLane)
{
    // The upper bound is exclusive: with singleLane 3, the second range holds lane 3 alone.
    return store == ParkingStore::Kit ? std::views::iota(0, core::laneCount)
                                      : std::views::iota(singleLane, singleLane + 1);
}

} // namespace

void ModeStrips::seedModeStrips(bool fromState)
{
    // Goes by the restore hint, as the lanes may not yet be set up for the mode during a restore.
    // In Kit mode this picks the shared store, otherwise the kit's.
    const auto store = InputModeState::storeParkedWhile(with.modes.isKitByRestoreHint());
    int captured = 0;
    for (const int lane : lanesOf(store, with.modes.singleLane())) {
        if (auto& strip = strips.strip(store, lane); !strip.present) {
            strip = params::captureLaneParams(lane, with.live, !fromState);
            ++captured;
        }
    }
    if (captured > 0) {
        strips.present = true;
        // The zeros fill the record up to the five values that swapModeStrips logs under the same
        // code.
        log::trace(traceStrips, {Occasion::Seeding, captured, with.modes.singleLane(), 0, 0});
    }
}

void ModeStrips::seedParkedStacks()
{
    const auto store = InputModeState::storeParkedWhile(with.modes.isKitByRestoreHint());
    const int homeLane = with.modes.singleLane();
    int tables = 0, routings = 0;
    for (const int lane : lanesOf(store, homeLane)) {
        if (auto& stack = stacks.stack(store, lane); !stack.present) {
            // A stack on a lane that is not playing can only be the kit's.
            stack = lane == homeLane ? params::captureLaneStack(lane, with.live)
                                     : params::takeLaneStack(lane, store, with.live);
            ++tables;
        }
    }
    for (int lane = 0; lane < core::laneCount; ++lane) {
        if (auto& routing = stacks.routing(store, lane); !routing.present) {
            routing = params::captureArticulation(lane, with.live);
            ++routings;
        }
    }

    // This count decides on publishing: stacks that were merely captured do not cause it.
    const int moved = with.live.takeMovedCount();
    if (moved > 0)
        publishStacks();
    if (tables + routings > 0) {
        stacks.present = true;
        log::trace(traceStacks, {Occasion::Seeding, tables, routings, moved, homeLane});
    }
}

// Goes over all lanes, not just those being filled. Leaving Kit mode takes the stacks out of every
// lane but restores one, and the emptied lanes have to be published too.
void ModeStrips::publishStacks()
{
    for (int lane = 0; lane < core::laneCount; ++lane) {
        with.sync.setStackParams(lane);
        with.publisher.publishLaneSlots(lane);
    }
}

// On entering Kit mode, the single lane's stack goes to the shared store and the kit's stacks come
// into all lanes; on leaving, the reverse happens. The whole first loop must finish before the
// second starts, because the single lane belongs to both ranges and its stack would otherwise be
// replaced before it is parked.
void ModeStrips::swapStacks(bool enteringKit, int singleLane)
{
    const auto leaving = InputModeState::storeParkedWhile(enteringKit);
    const auto entering = InputModeState::storeParkedWhile(!enteringKit);
    with.warm.abandonLoads();
    stacks.present = true;

    for (const int lane : lanesOf(leaving, singleLane))
        stacks.stack(leaving, lane) = params::takeLaneStack(lane, leaving, with.live);
    const int parked = with.live.takeMovedCount();

    // What is still in a lane now belongs to neither family, and is replaced.
    std::ptrdiff_t cleared = 0;
    for (const int lane : lanesOf(entering, singleLane)) {
        // Counted before the restore below, which replaces the lane's content.
        cleared += std::ranges::count_if(with.live.laneStackTable(lane), &state::StackSlot::filled);
        // The exchange leaves an empty entry behind, so a stack is not held both by the lane and
        // by the store.
        params::restoreLaneStack(lane, std::exchange(stacks.stack(entering, lane), {}), entering, with.live);
    }
    publishStacks();
    log::trace(traceStacks, {occasionOf(enteringKit), parked, with.live.takeMovedCount(), cleared, singleLane});
}

void ModeStrips::swapModeStrips(bool enteringKit, int singleLane)
{
    const auto leaving = InputModeState::storeParkedWhile(enteringKit);
    const auto entering = InputModeState::storeParkedWhile(!enteringKit);
    strips.present = true;

    // All live strips are captured before any is applied, since the two ranges share the single
    // lane.
    for (const int lane : lanesOf(leaving, singleLane))
        strips.strip(leaving, lane) = params::captureLaneParams(lane, with.live, true);

    bool anyParked = false;
    unsigned roomMixLanes = 0, mergedLanes = 0;
    for (const int lane : lanesOf(entering, singleLane)) {
        const auto strip = std::exchange(strips.strip(entering, lane), {});
        anyParked |= strip.present;
        // One bit for each lane: lanes 0 and 2 give 5.
        roomMixLanes |= unsigned{strip.present && strip.roomMixMode} << lane;
        // Applied even when nothing was parked, in which case the strip is a default one whose
        // present flag is off.
        params::applyLaneParams(lane, strip, with.live);
    }
    // Follows the strips, so that the merge sees the settings just applied. Each lane's gains are
    // refreshed after its own merge.
    for (int lane = 0; lane < core::laneCount; ++lane) {
        mergedLanes |= unsigned{with.installer.mergeLayerDefaults(lane)} << lane;
        with.publisher.refreshLaneLayerGains(lane);
    }
    log::trace(traceStrips, {occasionOf(enteringKit), anyParked, singleLane, roomMixLanes, mergedLanes});
}

void ModeStrips::swapRoutingRecords(bool enteringKit)
{
    const auto leaving = InputModeState::storeParkedWhile(enteringKit);
    const auto entering = InputModeState::storeParkedWhile(!enteringKit);
    // One pass is enough here: both stores have a routing for every lane, so a lane trades places
    // with its own entry and touches no other.
    for (int lane = 0; lane < core::laneCount; ++lane) {
        stacks.routing(leaving, lane) = params::captureArticulation(lane, with.live);
        params::applyArticulation(lane, std::exchange(stacks.routing(entering, lane), {}), with.live);
    }
}

} // namespace bt6
