#pragma once

#include "processor/lanes/ParameterSync.h"
#include "processor/modes/ParkedSettings.h"

namespace bt6 {

/// A slot of a live stack, or of a parked one.
struct SlotAddress {
    int lane = 0;
    int slot = 0;
    std::optional<params::ParkingStore> store;
};

/// The editor's controls of a stack slot. They keep each value within its range and ignore a slot that does not exist.
/// Under the state lock.
class SlotControls {
public:
    SlotControls(ProcessorContext& shared, LanePublisher& lanePublisher, ParameterSync& parameterSync,
                 ParkedSettings& parkedSettings);

    void setLevel(SlotAddress address, int percent);
    void setVelocityWindow(SlotAddress address, int low, int high);
    void setZones(SlotAddress address, unsigned zoneMask);
    void setPitch(SlotAddress address, bool overridesLane, float pitchSt, float speedSt, bool lock);
    void setLayers(SlotAddress address, const state::LayerBlock& layers);

private:
    void edit(SlotAddress address, const std::function<void(state::StackSlot&)>& change);

    ProcessorContext& context;
    LanePublisher& publisher;
    ParameterSync& sync;
    ParkedSettings& parked;
};

} // namespace bt6
