/*
 * Builds the state block from the running instance. A capture first brings the retained state up
 * to date under the state lock, then copies it and adds the parameters and the track map to the
 * copy. The block is written from that copy after the lock is released.
 */
#include "processor/session/SessionSaver.h"

#include "processor/session/LayerStateTrace.h"
#include "state/StateBlock.h"

namespace bt6 {

state::PagedBytes SessionSaver::save(SavePurpose purpose)
{
    const auto saved = capture(purpose);
    if (purpose == SavePurpose::Host)
        traceLayerState(context.instanceNumber(), LayerTraceStage::Saved, *saved);
    return state::writePagedStateBlock(*saved);
}

state::PagedBytes SessionSaver::saveSettings()
{
    return state::writePagedStateBlock(*captureSettings());
}

std::unique_ptr<state::SessionState> SessionSaver::captureSettings()
{
    // A full capture, so the retained state is refreshed here too; only the track map's share is
    // then emptied.
    auto saved = capture(SavePurpose::Host);
    SavedTrackMap::strip(*saved);
    return saved;
}

std::unique_ptr<state::SessionState> SessionSaver::capture(SavePurpose purpose)
{
    // Outside the lock, since it may wait for the message thread.
    auto hosted = captureHostedInstrument();

    std::unique_ptr<state::SessionState> saved;
    {
        const juce::ScopedLock lock(context.stateLock);
        // With no hosted instrument, the record retained from before is saved again unchanged.
        if (hosted)
            context.retainedState.hostedInstrument = std::move(*hosted);
        refreshRetainedState();
        // The copy must follow the refresh, and what is added below stays out of the retained
        // state.
        saved = std::make_unique<state::SessionState>(context.retainedState);
        saved->parameters = params::snapshotAllParams(context.parameters);
        trackMap.save(*saved, purpose);
    }
    saved->tempo = context.host.isStandalone() ? state::TempoRecord{true, context.standaloneBpm} : state::TempoRecord{};
    return saved;
}

std::optional<state::HostedInstrumentState> SessionSaver::captureHostedInstrument() const
{
    const auto& instrument = context.extensions.hostedInstrument;
    if (!instrument)
        return std::nullopt;
    return instrument->captureState(params::isOn(context.rawValue("master.plugin.on")));
}

void SessionSaver::refreshRetainedState()
{
    // Saved ahead of the next tick, one family's sets would come back as the other's.
    if (loadout.modes.inputModeIsAllLanes() != context.isKitInputMode()) {
        const HostNotifier::MuteScope mute(context.notifier);
        loadout.modeSwitch.applyInputModeChange();
    }
    // Comes after any change of mode, so that the parameters are read into the family now in use.
    loadout.sync.syncFromParameters();
    loadout.publisher.syncPhaseFlags();

    auto& retained = context.retainedState;
    for (int lane = 0; lane < core::laneCount; ++lane)
        retained.synths.lanes[lane] = context.compiler.readLaneSynthState(lane);
    retained.irSelections = context.reverbs.selections();
    retained.instanceLane.present = true;
    retained.instanceLane.lane = static_cast<std::uint8_t>(context.currentLane);
    // A restore hands this tag to the unsaved folder, so it has to name the instance that saved
    // last.
    if (retained.unsaved.present)
        retained.unsaved.tag = loadout.unsaved.instanceId();
}

} // namespace bt6
