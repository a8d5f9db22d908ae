#include "processor/session/SessionRestorer.h"

#include "core/log/Log.h"
#include "platform/Files.h"
#include "platform/PathText.h"
#include "processor/session/LayerStateTrace.h"
#include "processor/session/StateRepair.h"
#include "state/StateBlock.h"
#include "state/UnsavedFolder.h"

namespace bt6 {
namespace {

enum TraceCode : std::uint16_t {
    InactiveRecordDropped = 0x0111,
    LaneUnloaded = 0x0112,
    SnapshotGone = 0x0230,
    SnapshotWithoutSource = 0x0231,
    SetNotLoaded = 0x0232,
    WorkingCopyLoaded = 0x0C06,
};

} // namespace

fmt::ReadStatus SessionRestorer::applyState(fmt::ByteSpan block)
{
    // Even a block that is refused leaves the kit thresholds as they now are, not as a change to act on.
    loadout.kitDetection.requestSnapshot();
    const auto saved = std::make_unique<state::SessionState>();
    if (block.empty())
        return fmt::makeReadError(fmt::ReadCode::HeaderTooShort, "the saved state is empty");
    if (auto read = state::readStateBlock(block, *saved); !read.ok)
        return read;
    const auto mapVerdict = SavedTrackMap::check(*saved);
    if (mapVerdict == SavedTrackMap::Verdict::Damaged)
        return fmt::makeReadError(fmt::ReadCode::CrcMismatch, "the analysed track's hit map is damaged");

    state::repairRetiredCachePaths(*saved);
    for (int lane = 0; lane < core::laneCount; ++lane)
        saved->editPanel.lanes[lane].roomMixMode = state::resolveRoomMixMode(*saved, lane);
    traceLayerState(context.instanceNumber(), LayerTraceStage::Read, *saved);
    addMissingTomFit(*saved);

    const juce::ScopedLock lock(context.stateLock);
    {
        const auto batch = loadout.mapLink.batch();
        const auto formerTrackLane = trackLane();
        restoreLoadout(*saved);
        restoreTrackMap(*saved, mapVerdict, formerTrackLane);
    }
    // As the editor does for a restored session: without one open, the toms would all play one sound until the splits
    // are next fitted. Only now are the hits the session's own, which place the toms in the zones.
    loadout.sync.fillTomRoutes(TomRoutesToFill::Unset);
    loadout.kitDetection.requestSnapshot();
    {
        const juce::ScopedLock audio(context.audioLock());
        context.compiler.compileAndPublish();
    }
    // A host that restores on a thread of its own may read the latency before the next tick, and bounce with it.
    if (context.map.store.prepared && loadout.kit.updateStemLatencyClaim())
        loadout.latency.refresh();
    traceLayerState(context.instanceNumber(), LayerTraceStage::Applied, retained);
    return {};
}

void SessionRestorer::restoreLoadout(const state::SessionState& saved)
{
    auto& modes = loadout.modes;
    const auto mode = savedInputMode(saved).value_or(context.inputMode());
    const juce::ScopedValueSetter<std::optional<params::InputMode>> restoring(modes.restoring, mode);
    const int formerSingleLane = retained.parkedSets.singleLane;
    modes.applied.reset();
    modes.parkedSetsUnchecked = true;
    loadout.sets.requests.cancelAll();
    loadout.sets.forgetFailedRestores();
    loadout.mapLink.endLoads();

    forgetPlayback();
    adoptRecords(saved);
    adoptParameters(saved);
    if (const auto& instrument = context.extensions.hostedInstrument)
        instrument->restoreState(retained.hostedInstrument);
    for (int lane = 0; lane < core::laneCount; ++lane)
        restoreLane(lane);
    restoreReverbs();
    restoreParkedFamily(formerSingleLane);
    modes.applied = mode;
    modes.publishLaneFamily();
    loadout.publisher.syncPhaseFlags();
    loadout.mapLink.pushLaneSettings();
}

void SessionRestorer::restoreTrackMap(const state::SessionState& saved, SavedTrackMap::Verdict verdict,
                                      std::optional<int> formerTrackLane)
{
    // The standalone program goes on working on the recording that it has open, and the hits of another are not
    // drawn, played or exported over it.
    const auto recording = loadedRecording();
    if (verdict == SavedTrackMap::Verdict::Usable && recording && SavedTrackMap::isOfAnotherTrack(saved, *recording))
        verdict = SavedTrackMap::Verdict::Absent;
    const auto lane = trackLane();
    const bool followsDrum = formerTrackLane && lane;
    const bool takesSavedHits = recording && verdict == SavedTrackMap::Verdict::Usable;
    // A pass over the recording that still runs was for the hits that the state's replace: it is dropped, as it is
    // when a file is loaded.
    if (takesSavedHits && loadout.detectionWatch.stopAnalysingAgain)
        loadout.detectionWatch.stopAnalysingAgain();
    // The saved hits come without the kit's spectra, which only a split of the recording gives; the edits stay on top.
    if (takesSavedHits && loadout.kitDetection.splitAgain)
        loadout.kitDetection.splitAgain();
    // The standalone program's state holds the recording's hits but not its analysis, which stays with the one drum
    // of the track: that is the state's lane now, as when a lane is chosen, so the waveform is drawn under its hits.
    const bool movedFirst = followsDrum && takesSavedHits;
    if (movedFirst)
        context.map.swapLanes(*formerTrackLane, *lane);
    if (trackMap.restore(saved, verdict)) {
        if (context.extensions.ara)
            context.extensions.ara->mapWasRestored();
    } else if (followsDrum && !movedFirst) {
        // The hits kept belong to the one drum of the track, which is the state's lane now, as when a lane is chosen,
        // and a pass over the recording that still runs follows them.
        context.map.swapLanes(*formerTrackLane, *lane);
        if (recording && loadout.currentLane.onLaneMoved)
            loadout.currentLane.onLaneMoved(*formerTrackLane, *lane);
    }
    loadout.currentLane.updateActiveLanes();
    loadout.mapLink.applyEnvelopeSettings();
    loadout.mapLink.rebuild();
}

std::optional<int> SessionRestorer::trackLane() const
{
    if (loadout.modes.inputModeIsAllLanes())
        return std::nullopt;
    return context.currentLane;
}

std::optional<SavedTrackMap::Track> SessionRestorer::loadedRecording()
{
    const auto& audio = filePlayer.audio();
    if (!context.host.isStandalone() || !audio)
        return std::nullopt;
    return SavedTrackMap::Track{audio->getNumSamples(), static_cast<int>(context.usableSampleRate()),
                                trackMap.recordingFingerprint()};
}

void SessionRestorer::forgetPlayback()
{
    const juce::ScopedLock audio(context.audioLock());
    context.engine.captureFeed().clearLaneMarks();
    context.auditionCache.invalidate();
}

void SessionRestorer::adoptRecords(const state::SessionState& saved)
{
    ++context.restoreCount;
    retained = saved;
    retained.parameters.clear();
    SavedTrackMap::strip(retained);
    context.standaloneBpm = context.host.isStandalone() ? saved.tempo.bpm : state::TempoRecord().bpm;
    loadout.unsaved.leaveFolderTo(saved.unsaved.tag);
    context.currentLane = std::min<int>(saved.instanceLane.lane, core::laneCount - 1);
    loadout.currentLane.updateActiveLanes();
}

void SessionRestorer::adoptParameters(const state::SessionState& saved)
{
    params::applyParamValues(context.parameters, saved.parameters);
    loadout.sync.readTomSplits();
    loadout.tomFitter.invalidate(TomFitReason::Restore);
    loadout.detectionWatch.reset();
    loadout.clips.forget();
    loadout.sync.syncFromParameters(true);
    loadout.sync.applyAutoHat();
    context.publishNoteMap();
}

void SessionRestorer::restoreLane(int lane)
{
    auto& sets = loadout.sets;
    const auto playing = context.engine.laneInstrument(lane);
    const auto path = sets.path(lane);
    const bool isActive = loadout.modes.isKitByRestoreHint() || lane == context.currentLane;
    const bool keepsRecord = isActive && !path.empty();
    if (!isActive && !path.empty())
        log::trace(InactiveRecordDropped, {lane, comesFrom(playing, path)}, fs::fileName(path));

    if (!keepsRecord || !restoreLaneSet(lane)) {
        if (playing)
            log::trace(LaneUnloaded, {lane, keepsRecord, loadout.modes.isKitByRestoreHint()},
                       fs::fileName(originPath(*playing)));
        keepsRecord ? sets.unloadKeepingRecord(lane) : sets.unloadLane(lane);
    }
    sets.details(lane).changed = keepsRecord;

    loadout.publisher.refreshLaneLayerGains(lane);
    loadout.publisher.applyLaneStack(lane);
    loadout.stacks.reloadLaneStack(lane);
}

bool SessionRestorer::restoreLaneSet(int lane)
{
    if (const auto copy = workingCopyFor(lane); !copy.empty() && loadUnlessPlaying(lane, copy, true).error.empty()) {
        log::trace(WorkingCopyLoaded, {lane, retained.unsaved.editorStamp}, fs::fileName(copy));
        return true;
    }

    const auto path = loadout.sets.path(lane);
    const auto outcome = loadUnlessPlaying(lane, path, false);
    if (outcome.error.empty())
        return true;
    log::trace(SetNotLoaded, {lane, outcome.errorKind, outcome.errorDetail}, fs::fileName(path));
    // A set made of dropped recordings that are still there is made again, and the lane plays it before long.
    if (!outcome.fileMissing || !healFromDroppedFiles(lane))
        loadout.sets.noteFailedRestore(lane, path, outcome);
    return false;
}

std::string SessionRestorer::workingCopyFor(int lane) const
{
    const auto& record = retained.unsaved;
    if (!record.present || !loadout.unsaved.hasSnapshotFor(lane))
        return {};
    const bool isGone = !isUnsavedQubPath(record.editorSnapshot);
    if (!isGone && !record.editorSource.empty())
        return loadout.unsaved.unsavedQubPathForLane(lane);
    log::trace(isGone ? SnapshotGone : SnapshotWithoutSource, {lane}, fs::fileName(loadout.sets.path(lane)));
    return {};
}

QubLoadOutcome SessionRestorer::loadUnlessPlaying(int lane, const std::string& path, bool asPreview)
{
    if (!comesFrom(context.engine.laneInstrument(lane), path))
        return loadout.loader.loadQubNow(lane, path, asPreview);

    loadout.sets.details(lane).previewPath = asPreview ? path : std::string();
    if (retained.editPanel.lanes[lane].roomMixMode == state::RoomMixMode::TakeFromSet) {
        const HostNotifier::MuteScope mute(context.notifier);
        loadout.installer.applyLayerDefaults(lane);
    }
    return {};
}

bool SessionRestorer::healFromDroppedFiles(int lane)
{
    const auto& sources = retained.unsaved.dropSources[lane];
    if (!retained.unsaved.present || sources.empty() || !std::ranges::all_of(sources, fs::isFile))
        return false;
    loadout.loader.selfHealDropQub(lane, sources);
    return true;
}

void SessionRestorer::restoreReverbs()
{
    context.reverbs.restoreSelections(retained.irSelections);
    for (int lane = 0; lane < core::laneCount; ++lane)
        context.reverbs.loadMorphFile(lane, retained.synths.morphPaths[lane]);
    context.compiler.refreshReverbControls();
}

void SessionRestorer::restoreParkedFamily(int formerSingleLane)
{
    loadout.modeStrips.seedModeStrips(true);
    loadout.warmStacks.clear();
    loadout.modeStrips.seedParkedStacks();
    loadout.parkedSets.dropStaleParkedLoads(formerSingleLane);
}

} // namespace bt6
