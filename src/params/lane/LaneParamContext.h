#pragma once

#include "params/ParamAccess.h"
#include "params/lane/EditPanelState.h"
#include "params/lane/IrSelection.h"
#include "params/lane/StackSlot.h"

#include <vector>

namespace bt6::params {

/// Where a stack's instruments wait while the other input mode is active.
enum class ParkingStore {
    Shared, ///< the one store of the Live and Drum modes
    Kit,    ///< the lane's own
};

/// What snapshots and parking reach of the processor. Message thread; a lane is always 0..5.
class LaneParamContext {
public:
    virtual ~LaneParamContext() = default;

    virtual ParamAccess& parameters() = 0;
    virtual state::LanePanel& panelLane(int lane) = 0;
    virtual bool laneHasLoadedSet(int lane) = 0;

    /// The two that apply set `changed` when the value is a new one.
    virtual state::IrSelection laneIrSelection(int lane) = 0;
    virtual void applyLaneIrSelection(int lane, const state::IrSelection& selection) = 0;
    virtual std::string laneMorphPath(int lane) = 0;
    virtual void applyLaneMorphPath(int lane, const std::string& path) = 0;

    virtual state::LaneStackState& laneStackTable(int lane) = 0;

    /// The rows of all lanes.
    virtual std::vector<state::SlotPhaseRow>& slotPhaseRows() = 0;

    /// Rows were added, so the list has to be saved from now on.
    virtual void markSlotPhaseRowsPresent() = 0;

    /// Move the lane's slot instruments out of the engine, and back into the slots that still name them.
    virtual void parkSlotInstruments(int lane, ParkingStore store) = 0;
    virtual void restoreSlotInstruments(int lane, ParkingStore store) = 0;

    void set(const ParamSpec& spec, float value) { changed |= parameters().write(spec.id, value); }

    bool changed = false; ///< a parameter or a lane setting was changed through this context
    core::PerLane<bool> roomMixChanged{};
};

} // namespace bt6::params
