#pragma once

#include "processor/loading/LaneInstaller.h"

namespace bt6 {

/// How a set has just come into a lane from the store. The editor then routes its articulations, by these numbers.
enum class LaneArrival : std::uint8_t { None = 0, AutoChosen = 3, UserChosen = 5 };

/// The main sets of the family of modes that is not active: one for each lane of the kit, or the one of Live and Drum
/// mode. They stay loaded, so that a change of mode is heard at once. Under the state lock.
class ParkedSets {
public:
    ParkedSets(ProcessorContext& shared, const InputModeState& modeState, LaneSets& laneSets,
               LaneInstaller& laneInstaller);

    /// In the background. For the shared store, `lane` becomes the lane of Live and Drum mode.
    /// A load that fails leaves the set that was parked there, if there was one.
    void loadQubIntoStore(params::ParkingStore store, int lane, const std::string& path, bool autoChosen = false);

    /// The lane must exist. A set that is loading has its path but not yet its instrument.
    const HeldSet& parkedSet(params::ParkingStore store, int lane) { return placeOf(store, lane).set; }
    bool isLoading(params::ParkingStore store, int lane) { return placeOf(store, lane).load.has_value(); }

    /// Reads and clears. The lane must exist.
    LaneArrival takeArrival(int lane) noexcept { return std::exchange(arrivals[lane], {}); }

    /// Begins to load the sets that the store names and does not hold.
    void reloadParkedSets(params::ParkingStore store);

    /// Before a change between the families. A lane of the family to come that names no set of its own begins to load
    /// the set that it plays now, as a stocked store would have it: a host can change the mode without an editor that
    /// keeps the store stocked, and the lane goes on sounding as it did.
    void stockFromLiveLane(bool enteringKit);

    /// After a restore. `formerSingleLane` is the lane that the shared store's set was loaded for.
    void dropStaleParkedLoads(int formerSingleLane);

    /// Exchanges the lanes' sets with the parked ones. Loads into the lanes are cancelled; those into the store follow
    /// their set.
    void swapWithLanes(bool enteringKit);

    void prepareForSessionRate();

private:
    struct Load {
        std::uint64_t generation = 0;
        std::string formerPath; ///< of the instrument that is held meanwhile
        std::uint8_t formerSingleLane = 0;
    };

    struct ParkedLane {
        HeldSet set;
        std::optional<Load> load;
        bool autoChosen = false;
    };

    /// A lane that became live while its parked set was still loading.
    struct Handover {
        Load load;
        LoadRequests::Ticket ticket;
        std::string path;
        bool forKit = false;
        bool autoChosen = false;
    };

    ParkedLane& placeOf(params::ParkingStore store, int lane)
    {
        return store == params::ParkingStore::Kit ? kitLanes[lane] : singleLane;
    }

    std::string& savedPathOf(params::ParkingStore store, int lane)
    {
        return store == params::ParkingStore::Kit ? paths.kitPaths[lane] : paths.singlePath;
    }

    void takeBuild(params::ParkingStore store, int lane, std::uint64_t generation, QubBuild build);
    void park(params::ParkingStore store, int lane, QubBuild build);
    void installDirectly(params::ParkingStore store, int lane, const Handover& handover, QubBuild build);
    bool isWaiting(int lane) const;
    ParkedLane swapLane(int lane, ParkedLane incoming, bool forKit);

    ProcessorContext& context;
    const InputModeState& modes;
    LaneSets& sets;
    LaneInstaller& installer;
    state::StackQubSet& paths = context.retainedState.parkedSets;

    core::PerLane<ParkedLane> kitLanes;
    ParkedLane singleLane;
    core::PerLane<std::optional<Handover>> handovers;
    core::PerLane<LaneArrival> arrivals{};
    std::uint64_t lastGeneration = 0;
};

} // namespace bt6
