#pragma once

#include "processor/loading/QubBuild.h"
#include "processor/modes/InputModeState.h"

namespace bt6 {

/// Keeps the instruments of the parked stacks loaded, so that a change of mode does not have to wait for them.
/// Under the state lock. The shared store has one stack, whatever lane is named.
class WarmStacks {
public:
    using Instruments = std::array<engine::InstrumentPtr, core::stackSlotCount>;

    explicit WarmStacks(ProcessorContext& shared) : context(shared) {}

    /// Begins to load what is missing of the parked family's stacks.
    void warmStackStore();

    /// Indexed like the slots. An entry may be of a set that its slot no longer names.
    Instruments& instruments(params::ParkingStore store, int lane) { return cacheOf(store, lane).instruments; }

    /// What is being loaded will be thrown away.
    void abandonLoads();
    void clear();
    void prepareForSessionRate();

private:
    struct Cache {
        Instruments instruments;
        std::array<bool, core::stackSlotCount> loading{};
    };

    Cache& cacheOf(params::ParkingStore store, int lane)
    {
        return caches[store == params::ParkingStore::Kit ? lane : core::laneCount];
    }

    void warmStackStoreLane(params::ParkingStore store, int lane);
    void takeBuild(params::ParkingStore store, int lane, int slot, const std::string& path, QubBuild build);

    ProcessorContext& context;
    std::array<Cache, core::laneCount + 1> caches;
    std::uint32_t warmGeneration = 0;
};

} // namespace bt6
