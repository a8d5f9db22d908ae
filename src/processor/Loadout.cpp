/*
 * Starts, prepares and polls the parts that decide what the lanes play, in a fixed order.
 * Preparing readies the live, parked and warm sounds for the session's rate before it syncs the
 * parameters and pushes the lane settings.
 */
#include "processor/Loadout.h"

namespace bt6 {

Loadout::Loadout(ProcessorContext& shared, const LoadoutNeighbours& neighbours)
    : LoadoutNeighbours(neighbours), context(shared)
{
    sync.syncFromParameters(true);
    modeStrips.seedModeStrips(false);
    modeStrips.seedParkedStacks();
    modes.applied = context.inputMode();
    modes.publishLaneFamily();
}

void Loadout::prepare()
{
    sets.prepareForSessionRate();
    parkedSets.prepareForSessionRate();
    warmStacks.prepareForSessionRate();
    sync.syncFromParameters();
    publisher.prepare();
    currentLane.updateActiveLanes();
    mapLink.pushLaneSettings();
}

void Loadout::poll()
{
    // A change of mode goes first, so that the steps below already work in the new one.
    modeSwitch.applyInputModeChange();
    publisher.syncPhaseFlags();
    sets.traceLaneCounters();
    sync.syncFromParameters();
    detectionWatch.pollDetectionChanges();
    mapLink.applyEnvelopeSettings();
    mapLink.refreshLaneDetection();
    loader.noticeEndedLoads();
    stacks.noticeEndedExport();
}

} // namespace bt6
