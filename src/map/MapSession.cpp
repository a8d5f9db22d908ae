/*
 * Keeps the track and kit maps of one session in step with the engine and turns host events into
 * plan rebuilds. `prepare` fits the shared store to the engine's rate; after that each `tick`
 * takes in captured hits, follows the reference pitch, finishes a playback that has ended, serves
 * rebuild requests and only then moves the two counters that other threads read. Restoring a state
 * or detecting the track again also drops what the parts remember of the old track map. State and
 * feature tracks may be restored before the first `prepare`, which then decides whether the tracks
 * fit.
 */
#include "map/MapSession.h"

#include "map/edits/EditSurvival.h"
#include "map/format/MapBlock.h"
#include "map/redetect/LaneRedetection.h"
#include "map/session/StoreTransforms.h"

#include <cmath>

namespace bt6::map {
namespace {

constexpr std::uint16_t traceFeaturesRestored = 0x0310;
constexpr std::uint16_t traceFeaturesOfOtherRate = 0x0311;
constexpr std::uint16_t traceFeaturesRestoredWhilePrepared = 0x0312;
constexpr std::uint16_t traceFeaturesDropped = 0x0313;
constexpr std::uint16_t traceRedetectRefused = 0x0320;
constexpr std::uint16_t traceRedetected = 0x0321;

// Zero stands for no pitch; NaN, infinite and negative readings all become it.
float pitchOrZero(float hz) noexcept
{
    return hz > 0.0f && std::isfinite(hz) ? hz : 0.0f;
}

std::size_t longestTrackOf(const FeatureTrackSet& features) noexcept
{
    return std::ranges::max(features.columnViews(), {}, &ColumnView::size).size();
}

} // namespace

// Members are initialised in the order of their declaration, so `hooks` and `store` already exist
// when `finishing` is given them.
MapSession::MapSession(engine::DrumEngine& drumEngine, const core::Clock& clock)
    : port(drumEngine),
      finishing(*this, {store.trackMap, store.trackCoverage, store.trackFeatures, store.captureRing, store.refiner},
                hooks, store.traceSink, clock)
{
    store.refiner.findsOnsets = store.refiner.refineAtSessionRate = true;
}

void MapSession::prepare(bool fileBacked)
{
    const int rate = port.sampleRate();
    // Feature tracks restored before the first prepare survive only at their own rate: tracks of
    // 48000 Hz stay if the engine starts at 48000 and are dropped at 44100. Later prepares compare
    // with the session's rate instead.
    const bool sameRate = store.prepared && rate == store.sessionRate;
    const bool restoredAtRate = !store.prepared && store.restoredRate == rate;
    if (!store.prepared && store.restoredRate != 0 && !restoredAtRate)
        store.trace(traceFeaturesOfOtherRate, {store.restoredRate, rate});

    // Has to be decided before the loop below writes the new rate into both maps, after which no
    // difference would be left to see.
    const bool mapsConverted = store.trackMap.rate != rate || store.kitMap.rate != rate;
    if (mapsConverted) {
        changeRate(store, rate);
        capture.forgetPositions();
    }
    if (!sameRate) {
        store.windowBlocks.clear();
        dropFinishWork();
    }
    store.sessionRate = rate;
    store.decimation = decimationFor(static_cast<float>(rate));
    // Runs after the session rate is set, which it compares with the worker's results, and before
    // `prepared` is set, by which it tells a first prepare from a later one.
    if (!sameRate && !restoredAtRate)
        dropRateBoundState(mapsConverted);

    for (HitMap* map : {&store.trackMap, &store.kitMap}) {
        map->rate = rate;
        map->factor = store.decimation;
        map->seed = static_cast<std::int64_t>(port.seed());
    }
    store.kitMap.laneEnabled.fill(true);
    for (auto& settings : store.laneDetectSettings)
        settings.sampleRate = rate;

    store.fileBacked = fileBacked;
    port.setLiveProbing(!fileBacked);
    // No play of the host goes on across a prepare: a look-ahead that waited for the end of the last one comes in now.
    if (engineWindow.isPending())
        engineWindow.apply(store.liveInput);
    engineWindow.takeStageDelay();
    store.liveWindows.pendingUpdate.reset();
    store.wasPlaying = port.hostPlaying();

    // Even an empty plan tells the lanes something, so the first tick publishes one.
    if (!std::exchange(store.prepared, true))
        store.requests.laneModeChanged = store.requests.kitRebuildRequested = true;
    if (!store.isEmpty())
        rebuildMap();
}

void MapSession::dropRateBoundState(bool mapsConverted)
{
    store.resetLiveHitState();
    store.kit.forgetLivePositions();
    store.spectrumCache.reset();
    // On a first prepare the worker keeps its results unless some belong to another rate.
    if (!mapsConverted && (store.prepared || store.spectrumWorker.hasResultsAtOtherRate(store.sessionRate)))
        store.spectrumWorker.invalidate();
    store.trackFeatures.clearAll();
    store.kitFeatures.clearAll();
    // Zero means that no restored tracks are held, so `dropTrackFeatures` has nothing to do
    // afterwards.
    store.restoredRate = 0;
    ++store.liveGeneration;
    stamps.clearStamps();
}

void MapSession::dropFinishWork()
{
    finishing.cancelLaneJobs(true);
    finishing.invalidateCache();
}

void MapSession::cancelJobs()
{
    plans.measuring.abandon();
    capture.hatJobs.cancel();
    movedStrokes.cancel();
    finishing.cancelLaneJobs(true);
}

void MapSession::tick()
{
    if (!store.prepared)
        return;
    // Both counts are read before anything is taken in. What arrives during this tick is therefore
    // not reported as taken in and is left to the next one. With 3 starts counted, 2 taken in and
    // the host standing, a playback has just ended; once 3 are taken in, the same reading means
    // nothing new.
    const std::uint64_t starts = port.playbackStarts();
    const std::uint64_t captures = port.windowsCaptured();
    const bool playing = port.hostPlaying();
    // A playback is over once the engine stands, even one so short that no tick saw it play.
    const bool stopped = !playing && starts != startsTakenIn;
    store.playbackSeen |= playing;
    if (const auto playhead = store.liveWindows.pendingUpdate)
        plans.rebuildAround(*playhead);

    // The block in which the engine notices a stop also hands over the last stretch that it heard.
    if (stopped)
        port.awaitBlockEnd();
    capture.ingestLiveHits();
    if (const auto heardOtherwise = capture.takeKitHeardOtherwise(); kitPasses.forgetHeardOtherwise(heardOtherwise))
        capture.takeHeardKitHits(heardOtherwise);
    if (store.kitMode && playing)
        pins.choosePinnedSpectra();
    if (capture.applyLiveNotes())
        rebuildMap();
    followReferencePitch();
    // The exchange comes first, so the request is cleared in kit mode too, where it causes no
    // rebuild.
    if (std::exchange(store.requests.laneModeChanged, false) && !store.kitMode)
        rebuildMap();

    const bool wasPlaying = std::exchange(store.wasPlaying, playing);
    // True only on the tick that first sees the host play, so finish jobs are cancelled once for
    // each start and not on every tick.
    if (playing && !wasPlaying) {
        finishing.cancelLaneJobs(false);
        finishing.invalidateCache();
    }
    if (!playing)
        finishing.dropCacheIfIdle();
    // The hits were ingested above, so the last stretch is already in hand when the playback is
    // closed.
    if (stopped)
        finishPlayback();

    serveRebuildRequests(playing);
    plans.publishCaptureRequests();
    if (!plans.measuring.laneJobRunning())
        port.reclaimRetired();
    // Moved only after the hits are taken in and rebuild requests served, since a reader on
    // another thread takes the new value as a sign that both are done. While the host still plays
    // it stays behind, which is what later reveals the stop.
    if (stopped)
        startsTakenIn = starts;
    // Only the flag of the map that is playing counts. A track rebuild put off by a running lane
    // job keeps the count back until a later tick.
    const auto& requests = store.requests;
    if (!(store.kitMode ? requests.kitRebuildRequested : requests.rebuildRequested))
        capturesTakenIn = captures;
}

void MapSession::followReferencePitch() noexcept
{
    const float measured = pitchOrZero(port.measuredPitch());
    // Only a changed reading replaces the reference, so a restored pitch lasts until the engine
    // measures something new. If the engine last read 50 Hz and 62 is restored, 62 stays while it
    // goes on reading 50; a reading of 55 then takes over, whereas 0 would not.
    if (std::exchange(lastEnginePitch, measured) != measured && measured > 0.0f)
        store.referencePitch = measured;
    port.publishPitch(store.referencePitch);
}

void MapSession::restoreReferencePitch(float hz) noexcept
{
    store.referencePitch = pitchOrZero(hz) > 0.0f ? hz : lastEnginePitch;
}

void MapSession::finishPlayback()
{
    const bool trackGained = capture.finishPlayback();
    // The look-ahead stands first in the condition so that it is applied even when a rebuild is
    // already due.
    bool rebuild = engineWindow.apply(store.liveInput) || store.requests.rebuildAfterStop;
    // The compound assignment evaluates its right side even if `rebuild` is already true, and
    // `kickFinishJobs` stands before `trackGained`, so finish jobs are started on every stop in
    // track mode. In kit mode a single moved hit is enough to rebuild.
    if (store.kitMode)
        rebuild |= store.requests.kitRebuildRequested ||
                   std::ranges::count(store.kitMap.edits, HitEditKind::Move, &HitEdit::kind) > 0;
    else
        rebuild |= finishing.kickFinishJobs() || trackGained;

    if (rebuild)
        rebuildMap();
    // Comes after the rebuild, so that the statistics are asked for once the plan has had its
    // chance to include this playback.
    if (!store.kitMode)
        capture.reportDuplicates(plans.planStats());
    capture.hatJobs.startHatJob();
}

void MapSession::serveRebuildRequests(bool playing)
{
    auto& requests = store.requests;
    if (store.alignsLive() && plans.isPolarityOutdated())
        rebuildMap({.liveWindow = store.liveWindows.active});
    if (requests.rebuildAfterStop && !playing)
        rebuildMap();
    // Cleared in track mode as well, without a rebuild.
    if (std::exchange(requests.kitRebuildRequested, false) && store.kitMode)
        rebuildMap();
    if (engineWindow.isPending() && engineWindow.apply(store.liveInput))
        rebuildMap();
    // A request that meets a running lane job is left set here and tried again on the next tick.
    if (requests.rebuildRequested && !store.kitMode && !plans.measuring.laneJobRunning())
        rebuildMap({.liveWindow = store.liveWindows.active});
}

void MapSession::syncFromProcessor(bool liveInput)
{
    store.liveInput = liveInput;
    // Before the first prepare the look-ahead may change, but there is no plan to rebuild yet.
    if (engineWindow.apply(liveInput) && store.prepared)
        rebuildMap();
}

bool MapSession::setKitMode(bool kitMode)
{
    if (std::exchange(store.kitMode, kitMode) == kitMode)
        return false;
    // A play head noted before the switch must not make the next tick rebuild around it.
    store.liveWindows.pendingUpdate.reset();
    if (kitMode)
        plans.measuring.loadInProgress = false;
    else
        store.resetLiveHitState();
    return true;
}

// Concerns the track map alone; `prepare` enables every lane of the kit map.
bool MapSession::setLanesEnabled(const core::PerLane<bool>& enabled) noexcept
{
    store.trackCoverage.laneEnabled = enabled;
    return std::exchange(store.trackMap.laneEnabled, enabled) != enabled;
}

bool MapSession::setLaneDetectSettings(int lane, const engine::DetectSettings& settings)
{
    if (!core::isLane(lane) || settings == store.laneDetectSettings[lane])
        return false;
    store.laneDetectSettings[lane] = settings;

    // All analyses of the lane were made with the old settings, so the predicate accepts each one.
    // The archive and its index go as well, or an old result could be found there again.
    store.kit.dropAnalysesIf(lane, [](const SampleAnalysis&) { return true; });
    store.kit.lanes[lane].archive.clear();
    store.kit.lanes[lane].archiveIndex.clear();
    plans.measuring.finishEarly();
    plans.measuring.abandonIfOutdated();
    return true;
}

void MapSession::setLiveCaptureEligible(bool eligible) noexcept
{
    // Accumulates, so switching on and off between two ticks still leaves the request standing.
    store.requests.laneModeChanged |= std::exchange(store.liveCaptureEligible, eligible) != eligible;
}

void MapSession::setTimelineLength(std::int64_t length)
{
    store.trackMap.timelineLength = store.kitMap.timelineLength = length > 0 ? length : unknownLength;
    store.trackCoverage.reset(length);
}

void MapSession::swapLanes(int a, int b)
{
    if (!core::isLane(a) || !core::isLane(b) || a == b)
        return;
    store.liveWindows.pendingUpdate.reset();
    // Store, stamps and finish jobs have to change lanes together, or what is kept for one lane
    // would be applied to the other's hits.
    swapTrackLanes(store, a, b);
    stamps.swapLanes(a, b);
    finishing.swapLanes(a, b);
    if (finishing.provider && !store.kitMode)
        for (const int lane : {a, b})
            movedStrokes.start(lane, finishing.provider(lane), port.detectorConfig().trackerSettings());
}

void MapSession::resetAnalysis()
{
    // Pins in the kit map are released before that side is cleared, while the hits they belong to
    // still exist.
    for (int lane = 0; lane < core::laneCount; ++lane)
        pins.unpinIn(lane, MapKind::Kit, wholeTimeline, MarkerChange::Reset);
    capture.hatJobs.cancel();
    clearKitSide(store);
}

DetectionResult MapSession::redetectLane(int lane, Range range, const DetectionRunSettings& settings)
{
    if (!core::isLane(lane))
        return {};
    // The result describes the hits as found in the feature columns, before the finish job started
    // below has worked on them.
    auto result = replaceHitsFromFrames(store, stamps, layout.documentSpans(), lane, range, settings);
    finishing.startFinishJob(lane, range, {settings.threshold, settings.retriggerMs, settings.detail}, false);
    store.refineHitsInRange(lane);
    rebuildMap();
    return result;
}

bool MapSession::beginRedetection()
{
    if (port.hostPlaying()) {
        store.trace(traceRedetectRefused);
        return false;
    }
    // Hits still waiting are taken in now, so that they are cleared with the old map and do not
    // turn up in the new one on the next tick.
    capture.ingestLiveHits();
    return true;
}

bool MapSession::redetectKeepingEdits()
{
    if (!beginRedetection())
        return false;
    // Counted first, because the trace below reports what the clearing removes.
    const auto hits = store.trackMap.hitCount();
    const auto editCount = store.trackMap.edits.size() + store.kitMap.edits.size();
    const auto trackColumns = longestTrackOf(store.trackFeatures);
    const auto kitColumns = longestTrackOf(store.kitFeatures);

    const auto survivors = keepModifyingEdits(store.trackMap, MapKind::Track);
    // The kit side is reset within this sum. Of 12 edits in both maps, 9 kept are traced as 3 lost
    // and 9 kept.
    const auto kept = survivors.edits.size() + resetKeepingKitEdits();
    clearTrackSide(store);
    dropDerivedState();
    // The edits were copied out before the clearing and go back last, since clearing the track
    // side would otherwise take them too.
    survivors.restoreInto(store.trackMap);

    store.trace(traceRedetected, {hits, editCount - kept, trackColumns, kitColumns, 0, kept});
    rebuildMap();
    return true;
}

bool MapSession::redetectKitKeepingEdits()
{
    if (!beginRedetection())
        return false;
    const auto hits = store.kitMap.hitCount();
    const auto editCount = store.kitMap.edits.size();
    const auto kitColumns = longestTrackOf(store.kitFeatures);

    const auto kept = resetKeepingKitEdits();
    store.trace(traceRedetected, {hits, editCount - kept, 0, kitColumns, 0, kept});
    rebuildMap();
    return true;
}

std::size_t MapSession::resetKeepingKitEdits()
{
    const auto survivors = keepModifyingEdits(store.kitMap, MapKind::Kit);
    resetAnalysis();
    survivors.restoreInto(store.kitMap);
    return survivors.edits.size();
}

/// What the parts hold about a track map that is no more.
void MapSession::dropDerivedState()
{
    store.liveWindows.pendingUpdate.reset();
    stamps.clearStamps();
    capture.forgetPositions();
    capture.hatJobs.cancel();
    dropFinishWork();
}

finish::PullStatus MapSession::readLaneAudio(int lane, std::int64_t start, std::int64_t count,
                                             std::vector<float>& mono) const
{
    using finish::PullStatus;

    // Emptied before any check, so that no failure leaves old audio behind.
    mono.clear();
    const bool askable = store.prepared && finishing.provider && core::isLane(lane) && start >= 0 && count > 0;
    const auto source = askable ? finishing.provider(lane) : nullptr;
    if (!source || !source->pull)
        return PullStatus::Failed;

    std::vector<float> stereo;
    if (const auto status = source->pull(start, count, stereo, nullptr); status != PullStatus::Delivered)
        return status;
    // The source delivers interleaved pairs: 3 frames need 6 samples. A shorter delivery counts as
    // failed even if its status says otherwise.
    if (std::ssize(stereo) != 2 * count)
        return PullStatus::Failed;
    for (std::size_t i = 0; i < stereo.size(); i += 2)
        mono.push_back(0.5f * (stereo[i] + stereo[i + 1]));
    return PullStatus::Delivered;
}

std::vector<TomPitchPoint> MapSession::tomPitchPoints() const
{
    if (store.kitMode)
        return collectTomPitchPoints(store.kitMap, {}, 0.0f, store.referencePitch);
    return collectTomPitchPoints(store.trackMap, store.lastFlamPositions[core::lanes::Toms], store.trackMap.threshold,
                                 0.0f, store.trackCoverage.analysedFromStart(core::lanes::Toms));
}

fmt::Bytes MapSession::buildHmapChunk(const SignalFingerprint* fingerprint) const
{
    CoverageTable notAnalysed;
    notAnalysed.reset(store.trackMap.timelineLength);
    // While a document pass runs, the chunk says that nothing is analysed, so a state saved
    // halfway does not pass for a finished one.
    const auto& coverage = store.documentPassRunning ? notAnalysed : store.trackCoverage;
    return writeHmapChunk(store.trackMap, coverage.spans, fingerprint ? *fingerprint : store.fingerprint, store.kitMap,
                          store.kitCoverage.spans);
}

fmt::ReadStatus MapSession::applyStateBlock(fmt::ByteSpan chunk)
{
    MapState state;
    // Parsed into a local state first, so a chunk that cannot be read returns before anything in
    // the session is touched. Whatever the reason, the code is the same and the message tells the
    // cause.
    if (auto status = readHmapChunk(chunk, state); !status)
        return fmt::makeReadError(fmt::ReadCode::CrcMismatch, std::move(status.message));

    dropDerivedState();
    layout.forgetSegments();
    edits.forgetRevertedEdits();
    installMapState(store, std::move(state));
    return {};
}

fmt::Bytes MapSession::writeStateBlock() const
{
    return writeMapBlock(buildHmapChunk());
}

fmt::ReadStatus MapSession::readStateBlock(fmt::ByteSpan block)
{
    fmt::ByteSpan chunk;
    const auto header = readMapBlock(block, chunk);
    return header ? applyStateBlock(chunk) : header;
}

bool MapSession::installFeatureTracks(int rate, std::vector<FeatureTrackRecord> records, bool kitOnly)
{
    if (rate < 1)
        return false;
    // Only a prepared session can judge the rate. Before that any positive rate is accepted and
    // noted, and `prepare` compares it later.
    if (store.prepared && rate != store.sessionRate) {
        store.trace(traceFeaturesOfOtherRate, {rate, store.sessionRate});
        return false;
    }

    if (!kitOnly)
        stamps.clearStamps();
    const int installed = installFeatureRecords(store, std::move(records), kitOnly);
    store.restoredRate = rate;
    store.trace(store.prepared ? traceFeaturesRestoredWhilePrepared : traceFeaturesRestored, {rate, installed});
    return true;
}

bool MapSession::dropTrackFeatures()
{
    if (store.restoredRate == 0)
        return false;
    store.trackFeatures.clearAll();
    stamps.clearStamps();
    // Both maps share the one restored rate, so it must stay as long as the kit map still holds
    // columns.
    if (longestTrackOf(store.kitFeatures) == 0) {
        store.kitFeatures.clearAll();
        store.restoredRate = 0;
    }
    ++store.liveGeneration;
    store.trace(traceFeaturesDropped, {1});
    return true;
}

FinishHost::Conditions MapSession::finishConditions() const
{
    return {.refinementEnabled = store.prepared,
            .trackInUse = !store.kitMode && !store.liveInput,
            .hostPlaying = port.hostPlaying(),
            .keepSoftTriggers = true,
            .sessionRate = store.sessionRate};
}

std::optional<dsp::OnsetTrackerSettings> MapSession::laneTrackerSettings(int lane) const
{
    // Without settings for a lane the caller has none to track with, which holds for as long as
    // the engine has a live window.
    if (port.hasLiveWindow())
        return std::nullopt;
    auto settings = port.detectorConfig().laneTrackerSettings(lane);
    // Both level checks follow the drum, whatever the detector's configuration says.
    settings.levelCheck = settings.levelCheckLate = dsp::runsLevelTests(settings.drum);
    return settings;
}

} // namespace bt6::map
