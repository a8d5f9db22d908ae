/*
 * Swaps a built set into the engine and makes the lane's parameters, layer levels, track map and
 * saved record agree with it. Loads come in through handOverQub, sets from the store through
 * installParkedSet. Both warm the detector first, then do the swap and what depends on it under
 * one audio lock, and start measuring after the lock is released. How much of the lane's settings
 * changes depends on the load's origin: a user's load makes the lane current and starts it afresh,
 * while other loads mostly leave it as it was.
 */
#include "processor/loading/LaneInstaller.h"

#include "processor/lanes/LayerLevels.h"
#include "processor/lanes/PanelValues.h"
#include "processor/loading/EngineBuilds.h"
#include "sources/instrument/Instrument.h"

namespace bt6 {
namespace {

using state::RoomMixMode;

/// A level or trim further than this from its default is the user's.
constexpr float movedByUser = 0.001f;

} // namespace

// Only a restore that names no articulation gets 0 without the set being asked, and adoptSettings
// then skips its write. A user's load with 0 still goes through pickBand, so the set has its say.
int LaneInstaller::articulationFor(const LaneLoad& load, const Instrument& instrument)
{
    if (load.origin == QubLoadOrigin::Restore && load.articulation <= 0)
        return 0;
    return instrument.layers.pickBand(load.articulation, load.lane == core::Lane::Hat);
}

QubLoadOutcome LaneInstaller::handOverQub(const LaneLoad& load, QubBuild build, map::Ga6* measured)
{
    // Only the user's own loads are gestures that the host may record.
    std::optional<HostNotifier::MuteScope> mute;
    if (load.origin != QubLoadOrigin::User)
        mute.emplace(context.notifier);

    prepareBuildForSession(build, sessionRate(context));
    // The loader finishes a load's ticket before it calls here, so this load no longer counts as
    // in flight. If another lane's load is still running, the map stays in its loading state.
    if (!with.sets.requests.isAnyInFlight())
        with.mapLink.endLoads();
    if (!build.instrument) {
        noteFailure(load);
        with.mapLink.rebuild();
        return std::move(build.outcome);
    }

    // Done before the lock is taken, so that the audio thread does not wait for the learning.
    context.engine.warmDetectorSnapshot(*build.instrument);
    if (load.origin == QubLoadOrigin::User)
        with.currentLane.adoptCurrentLaneSettings(load.lane);
    with.publisher.syncPhaseFlags();
    {
        const juce::ScopedLock audio(context.audioLock());
        // Declared after the lock, so it is destroyed first, while the audio thread is still held
        // out.
        const auto batch = with.mapLink.batch();
        // Fetched before the exchange, which puts the new instrument in its place. Null when the
        // lane was empty; then there is no earlier set whose alignments could be mistaken for the
        // new one's.
        const auto replaced = context.engine.laneInstrument(load.lane);
        context.engine.exchangeLaneInstrument(load.lane, build.instrument);
        // An alignment is cached under the set's name and size, which a set written again in place keeps.
        if (replaced && replaced->identityHash() == build.instrument->identityHash())
            context.map.forgetAlignments(load.lane);
        // Must follow the exchange: the layer defaults are read from the instrument that the
        // engine holds for the lane.
        adoptSettings(load, articulationFor(load, *build.instrument));
        with.publisher.refreshLaneLayerGains(load.lane);
        with.publisher.syncPhaseFlags();
        if (measured != nullptr)
            context.map.handover.adoptLanePreparation(*measured);
        with.mapLink.planForNewSets();
    }
    with.mapLink.startMeasuring();
    // Reached only with a set that the engine has taken. A failed build has returned above, so the
    // lane goes on naming its earlier set.
    record(load, std::move(build.provenance));
    return {};
}

// The instrument must not be null. LaneSets::exchange commits the path and provenance itself, so
// there is no call to record here, and the set it returns is dropped. The merge comes after it
// because it reads the new instrument back from the engine.
bool LaneInstaller::installParkedSet(int lane, HeldSet set)
{
    context.engine.warmDetectorSnapshot(*set.instrument);
    bool merged = false;
    {
        const juce::ScopedLock audio(context.audioLock());
        with.sets.exchange(lane, std::move(set));
        merged = mergeLayerDefaults(lane);
        with.mapLink.planForNewSets();
    }
    with.mapLink.startMeasuring();
    return merged;
}

// Outside kit mode a user's load would have made its lane the current one, so both are marked: if
// a load for lane 2 fails while lane 0 is current, lanes 0 and 2 both count as changed.
void LaneInstaller::noteFailure(const LaneLoad& load)
{
    if (load.origin != QubLoadOrigin::User)
        return;
    with.sets.details(load.lane).changed = true;
    if (!context.isKitInputMode())
        with.sets.details(context.currentLane).changed = true;
}

void LaneInstaller::adoptSettings(const LaneLoad& load, int articulation)
{
    const int lane = load.lane;
    const bool byUser = load.origin == QubLoadOrigin::User;
    if (byUser)
        with.currentLane.setCurrentLane(lane);
    // A restore normally keeps the saved faders. It takes the set's levels only while the lane is
    // still marked as waiting for them.
    if (byUser || with.strips.panelLane(lane).roomMixMode == RoomMixMode::TakeFromSet)
        applyLayerDefaults(lane);
    if (articulation > 0)
        with.strips.parameters().write(params::laneParamId(lane, "art.sel"), static_cast<float>(articulation));
    if (byUser)
        startLaneAfresh(load, articulation);
    with.sync.syncFromParameters();
}

void LaneInstaller::startLaneAfresh(const LaneLoad& load, int articulation)
{
    auto& retained = context.retainedState;
    // Both are copies taken before the settings are replaced, because the reset and the refit
    // below can change the originals.
    const auto splitsBefore = retained.noteMap.map.tomSplits;
    const auto tomPhase = retained.lanePhases.lanes[core::Lane::Toms];
    if (load.laneSettings)
        params::applyLaneSnapshot(load.lane, *load.laneSettings, articulation, with.strips);
    else
        params::resetLaneForLoad(load.lane, articulation, with.strips);
    with.sync.readTomSplits();
    with.sync.syncFromParameters();
    with.publisher.applyLaneStack(load.lane);
    if (load.lane == core::Lane::Toms) {
        with.sync.forgetTomRoutes();
        with.tomFitter.refitAfterLoad();
        with.sync.fillTomRoutes();
        // Fitted back onto the splits it had, the lane plays each stroke on the drum it did when its polarity was
        // decided: the decision still holds for that set.
        if (retained.noteMap.map.tomSplits == splitsBefore)
            retained.lanePhases.lanes[core::Lane::Toms] = tomPhase;
    }
}

void LaneInstaller::record(const LaneLoad& load, fmt::Provenance provenance)
{
    // Returns before the commit, so the saved path, the provenance and the parked paths go on
    // describing the lane's own set.
    if (load.isPreview) {
        with.sets.details(load.lane).previewPath = load.path;
        return;
    }
    // The commit replaces the lane's details as a whole, which also clears the path of a preview
    // that was playing there.
    with.sets.commit(load.lane, load.path, std::move(provenance));
    if (load.origin == QubLoadOrigin::User)
        with.unsaved.forgetSnapshotUnless(load.lane, load.path);

    auto& paths = context.retainedState.parkedSets;
    paths.present = true;
    // Kit mode remembers a path for each lane, single mode just one path and the lane it belongs
    // to. Writing one leaves the other as it was.
    if (with.modes.isKitByRestoreHint()) {
        paths.kitPaths[load.lane] = load.path;
    } else {
        paths.singlePath = load.path;
        paths.singleLane = static_cast<std::uint8_t>(load.lane);
    }
}

void LaneInstaller::applyLayerDefaults(int lane)
{
    const auto instrument = context.engine.laneInstrument(lane);
    if (!instrument)
        return;
    auto& panel = with.strips.panelLane(lane);
    takeLayerLevels(panel, *instrument);
    for (auto& layer : panel.layers)
        layer.trimDb = 0.0f;
    writeLevelsAndTrims(lane);
}

bool LaneInstaller::mergeLayerDefaults(int lane)
{
    const auto instrument = context.engine.laneInstrument(lane);
    if (!instrument || with.strips.panelLane(lane).roomMixMode != RoomMixMode::TakeFromSet)
        return false;

    // Reads the parameters, which still hold the user's values after takeLayerLevels has changed
    // the panel. A level 0.0005 from its default counts as untouched and takes the set's value;
    // one that is 0.5 away is kept.
    const auto userValueOr = [&](int layer, std::string_view name, float fallback) {
        const auto id = state::layerParamId(lane, layer, name);
        const float value = with.strips.parameters().valueOf(id);
        return std::abs(value - params::defaultValueOf(id)) > movedByUser ? value : fallback;
    };
    auto& panel = with.strips.panelLane(lane);
    takeLayerLevels(panel, *instrument);
    for (int layer = 0; layer < core::layerCount; ++layer) {
        panel[layer].level = userValueOr(layer, "level", panel[layer].level);
        panel[layer].trimDb = userValueOr(layer, "trim", 0.0f);
    }
    writeLevelsAndTrims(lane);
    return true;
}

void LaneInstaller::writeLevelsAndTrims(int lane)
{
    // A copy, so that nothing set off by the writes below can alter a value that is still to be
    // written.
    const auto panel = with.strips.panelLane(lane);
    for (int layer = 0; layer < core::layerCount; ++layer) {
        with.strips.parameters().write(state::layerParamId(lane, layer, "level"), panel[layer].level);
        with.strips.parameters().write(state::layerParamId(lane, layer, "trim"), panel[layer].trimDb);
    }
    with.sync.syncFromParameters();
    with.publisher.refreshLaneLayerGains(lane);
}

} // namespace bt6
