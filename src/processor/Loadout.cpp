#include "processor/Loadout.h"

namespace bt6 {

Loadout::Loadout(ProcessorContext& shared, LatencyReport& latencyReport, diag::HitLog& log)
    : context(shared), latency(latencyReport), hitLog(log)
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
