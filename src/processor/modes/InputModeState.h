#pragma once

#include "processor/ProcessorContext.h"

namespace bt6 {

/// Live and Drum mode form one family, in which one lane holds a set; Kit mode is the other. The lanes follow the
/// parameter a tick later, so there is more than one answer to which family it is. Under the state lock.
class InputModeState {
public:
    explicit InputModeState(ProcessorContext& shared) : context(shared) {}

    /// By what the lanes hold.
    bool inputModeIsAllLanes() const noexcept { return applied ? applied == params::InputMode::Kit : isKitByRestoreHint(); }

    /// By the state that is being restored, else by the parameter.
    bool isKitByRestoreHint() const noexcept { return restoring.value_or(context.inputMode()) == params::InputMode::Kit; }

    /// The lane that Live and Drum mode use, whether they are active or parked.
    int singleLane() const noexcept
    {
        const auto& paths = context.retainedState.parkedSets;
        return std::clamp<int>(paths.present ? paths.singleLane : context.currentLane.load(), 0, core::laneCount - 1);
    }

    /// The store of the family that is not active.
    params::ParkingStore parkedStore() const noexcept { return storeParkedWhile(inputModeIsAllLanes()); }

    static params::ParkingStore storeParkedWhile(bool kit) noexcept
    {
        return kit ? params::ParkingStore::Shared : params::ParkingStore::Kit;
    }

    /// Once the lanes are set up for `applied`: the audio thread learns which family they hold.
    void publishLaneFamily() noexcept
    {
        if (applied)
            context.lanesHoldKit = applied == params::InputMode::Kit;
    }

    std::optional<params::InputMode> applied;   ///< what the lanes are set up for; none during a restore
    std::optional<params::InputMode> restoring; ///< only during a restore
    bool parkedSetsUnchecked = true;    ///< the store may name sets that nobody has begun to load

private:
    ProcessorContext& context;
};

} // namespace bt6
