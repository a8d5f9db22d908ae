#pragma once

#include "processor/loading/Stacks.h"
#include "processor/modes/WarmStacks.h"

namespace bt6 {

/// The live lanes, for the code that snapshots, parks and applies their settings. Under the state lock.
class StripEnvironment final : public params::LaneParamContext {
public:
    StripEnvironment(ProcessorContext& shared, Stacks& laneStacks, WarmStacks& warmStacks)
        : context(shared), stacks(laneStacks), warm(warmStacks)
    {}

    /// Returns an empty text, or the reason for the user. The lane names the file either way.
    std::string loadLaneMorphFile(int lane, const std::string& path);

    /// What a favourite remembers of a lane; empty for a lane that does not exist.
    params::LaneSnapshot snapshotLaneParams(int lane);

    /// How many instruments have been parked or brought back since the last call.
    int takeMovedCount() noexcept { return std::exchange(movedInstruments, 0); }

    params::ParamAccess& parameters() override { return access; }
    state::LanePanel& panelLane(int lane) override { return session.editPanel.lanes[lane]; }
    bool laneHasLoadedSet(int lane) override { return session.laneSets[lane].present; }
    state::IrSelection laneIrSelection(int lane) override { return context.reverbs.irState(lane).selection; }
    void applyLaneIrSelection(int lane, const state::IrSelection& selection) override;
    std::string laneMorphPath(int lane) override { return session.synths.morphPaths[lane]; }
    void applyLaneMorphPath(int lane, const std::string& path) override;
    state::LaneStackState& laneStackTable(int lane) override { return session.stacks.lanes[lane]; }
    std::vector<state::SlotPhaseRow>& slotPhaseRows() override { return session.slotPhases.rows; }
    void markSlotPhaseRowsPresent() override { session.slotPhases.present = true; }
    void parkSlotInstruments(int lane, params::ParkingStore store) override;
    void restoreSlotInstruments(int lane, params::ParkingStore store) override;

private:
    ProcessorContext& context;
    Stacks& stacks;
    WarmStacks& warm;
    state::SessionState& session = context.retainedState;
    params::TreeParamAccess access{context.parameters};
    int movedInstruments = 0;
};

} // namespace bt6
