#pragma once

#include "params/lane/ParkedLane.h"
#include "state/records/ChunkExtension.h"

/// Kit mode and the single-drum modes each keep their own sets, stacks and strips. These records hold those of
/// the side that is not playing: one for each lane of the kit, and one shared by the single-drum modes.
namespace bt6::state {

using params::ParkingStore;

struct StackQubSet {
    bool present = false;
    core::PerLane<std::string> kitPaths;
    std::uint8_t singleLane = core::Lane::Snare;
    std::string singlePath;

    bool operator==(const StackQubSet&) const = default;
};

struct StackParamSet {
    bool present = false;
    core::PerLane<params::LaneParamRecord> lanes;
    params::LaneParamRecord shared;
    ChunkExtension extension;

    params::LaneParamRecord& strip(ParkingStore store, int lane) noexcept
    {
        return store == ParkingStore::Kit ? lanes[lane] : shared;
    }

    bool operator==(const StackParamSet&) const = default;
};

struct StackStore {
    bool present = false;
    core::PerLane<params::LaneStackRecord> lanes;
    params::LaneStackRecord shared;
    core::PerLane<params::ArticulationRecord> laneRouting;
    core::PerLane<params::ArticulationRecord> sharedRouting;
    ChunkExtension extension;

    params::LaneStackRecord& stack(ParkingStore store, int lane) noexcept
    {
        return store == ParkingStore::Kit ? lanes[lane] : shared;
    }

    params::ArticulationRecord& routing(ParkingStore store, int lane) noexcept
    {
        return (store == ParkingStore::Kit ? laneRouting : sharedRouting)[lane];
    }

    bool operator==(const StackStore&) const = default;
};

/// A filled, ordinary slot of a parked stack, or null. The shared stack answers only for the current lane.
StackSlot* readySlot(StackStore& store, ParkingStore kind, int lane, int currentLane, int slot) noexcept;

/// A lane's parked articulation settings, or null when it has none.
params::ArticulationRecord* storedRouting(StackStore& store, ParkingStore kind, int lane) noexcept;

} // namespace bt6::state
