#include "processor/Loadout.h"

namespace bt6 {

Loadout::Loadout(ProcessorContext& shared, LatencyReport& latencyReport, diag::HitLog& log, LaneClips& laneClips,
 TomSplitFitter& fitter, KitDetectionWatch& watch)
    : context(shared), latency(latencyReport), hitLog(log), clips(laneClips), tomFitter(fitter), kitDetection(watch)
{
    sync.syncFromParameters(true);
    modeStrips.seedModeStrips(false);
    modeStrips.seedParkedStacks();
    modes.applied = context.inputMode();
}

void Loadout::prepare()
{
    sets.prepareForSessionRate();
    parkedSets.prepareForSessionRate();
    warmStacks.prepareForSessionRate();
    sync.syncFromParameters();
    publisher.prepare();
    currentLane.updateActiveLanes();
}

void Loadout::poll()
{
    modeSwitch.applyInputModeChange();
    publisher.syncPhaseFlags();
    sets.traceLaneCounters();
    sync.syncFromParameters();
}

} // namespace bt6
