/*
 * Turns the playing map into a trigger plan: a detection pass runs over the track or the kit map,
 * the plan goes out through `port`, and hits that still lack a measure go to `measuring`. That was
 * given `rebuildWithResults` as its callback, which sends control through `rebuildMap` again.
 * `store.liveWindows` is shared by these steps: `computeLiveWindows` sets it, `rebuildMap`
 * switches it on or off, and `carryLiveTriggersOver` decides by it whether a track plan replaces
 * the published one. Inside a batch only the merged options are kept, and the outermost `endBatch`
 * does the work.
 */
#include "map/session/PlanBuilder.h"

#include "map/capture/CaptureRequests.h"
#include "map/pass/EditFeed.h"

#include <utility>

namespace bt6::map {
namespace {

constexpr std::uint16_t traceRoughAlignments = 0x0302;

/// Gives the hits that wait to be measured the triggers that they had.
void keepTriggersOf(const TriggerPlan& published, PassResult& pass)
{
    core::PerLane<std::set<std::int64_t>> waiting;
    for (const MeasureRequest& request : pass.measureRequests)
        waiting[request.lane].insert(request.position);

    // Triggers are matched by lane and exact position, so a waiting hit that had no trigger in the
    // published plan stays silent until it is measured.
    for (int lane = 0; lane < core::laneCount; ++lane)
        std::ranges::copy_if(published.lanes[lane], std::back_inserter(pass.plan.lanes[lane]),
                             [&](const PlanTrigger& trigger) { return waiting[lane].contains(trigger.position); });
    // The old triggers were appended behind those of the new pass, so each lane has to be put in
    // order again.
    sortLaneTriggers(pass.plan);
}

} // namespace

// `measuring` is declared last in the class, so `stats` and the other members exist by the time it
// is constructed with them.
PlanBuilder::PlanBuilder(MapStore& mapStore, EnginePort& enginePort, const SessionHooks& sessionHooks)
    : store(mapStore), port(enginePort), hooks(sessionHooks),
      measuring(store, port, hooks, stats, [this] { rebuildWithResults(); })
{}

void PlanBuilder::rebuildMap(RebuildOptions options)
{
    // Merging keeps the stricter wish of each kind: one caller that wants measuring at once is
    // enough, but the live window needs all of them. {commitNow true, liveWindow false} followed
    // by {false, true} gives {true, false}. The first call in a batch is merged with itself and so
    // stays as it is.
    if (batchDepth > 0) {
        const auto earlier = deferred.value_or(options);
        deferred = {options.commitNow || earlier.commitNow, options.liveWindow && earlier.liveWindow};
        return;
    }

    store.requests.rebuildRequested = store.requests.rebuildAfterStop = false;
    auto& windows = store.liveWindows;
    // A pending update is used up by any rebuild that gets this far, so whoever acts on one must
    // copy it first, as `rebuildWithResults` does.
    windows.pendingUpdate.reset();
    windows.active = options.liveWindow && playsTrackMap();
    // Windows can only stay armed while they are active. Otherwise an old armed flag could hold
    // back a plan in `carryLiveTriggersOver` after playback has stopped.
    windows.armed &= windows.active;
    measuring.abandonIfOutdated();

    // The kit map's hits have passed their own thresholds already.
    store.kitMap.profile() = store.trackMap.profile();
    store.kitMap.threshold = 0.0f;

    if (store.kitMode)
        rebuildKit(options.commitNow);
    else
        rebuildTrack(options.commitNow);
}

void PlanBuilder::rebuildTrack(bool commitNow)
{
    auto context = buildPassContext();
    context.runnerAvailable = hooks.canRunJobs();
    context.windowsValid |= store.liveWindows.active && context.runnerAvailable;
    // Kept for `isPolarityOutdated`, which compares it with what the lanes report later. It must
    // be taken before `publishPolarity` below, since that may change the lanes' answer.
    lanePolarity = context.polarity;

    auto pass = runDetectionPass(store.trackMap, context);
    feedEdits(store.trackMap, store.trackCoverage, pass.plan);
    pass.plan.madeWhileStanding = !port.hostPlaying();
    stats = std::move(pass.stats);
    store.lastFlamPositions = stats.flamPositions;
    publishPolarity(stats);
    // When the published plan is to stay, `generation` does not move either, but the new stats,
    // capture targets and measure requests below still take effect.
    if (carryLiveTriggersOver(pass))
        publish(std::move(pass.plan));

    reportCounts();
    publishCaptureRequests();
    // This moves the requests away, so it has to come after `carryLiveTriggersOver`, which looks
    // through them.
    handOn(std::move(pass.measureRequests), context, commitNow);
}

void PlanBuilder::rebuildKit(bool commitNow)
{
    store.requests.kitRebuildRequested = false;

    auto context = buildPassContext();
    context.coverage = &store.kitCoverage;
    context.runnerAvailable = hooks.canRunJobs();
    context.windowsValid = context.liveCapable = context.measureEditedWithOnset = true;
    context.dedupOn = context.dedupLive = context.fixedWindow = true;

    auto pass = runDetectionPass(store.kitMap, context);
    pass.plan.fullKitPlan = true;
    feedEdits(store.kitMap, store.kitCoverage, pass.plan);
    stats = std::move(pass.stats);
    publishPolarity(stats);
    publish(std::move(pass.plan));
    // Read back from the port, so the store shares the published object instead of building a
    // second plan.
    store.kitPlanCopy = port.publishedPlan();

    handOn(std::move(pass.measureRequests), context, commitNow);
}

PassContext PlanBuilder::buildPassContext() const
{
    auto detectorConfig = port.detectorConfig();
    detectorConfig.sampleRate = static_cast<float>(store.sessionRate);

    PassContext context;
    context.laneInstruments = port.instruments();
    context.laneSettings = store.laneDetectSettings;
    for (int lane = 0; lane < core::laneCount; ++lane)
        context.polarity[lane] = port.polarity(lane);
    context.detectorSettings = detectorConfig.detectorSettings();
    context.stageDelay = port.stageDelay();
    context.onsetsTracked = !store.kitMode;
    context.kitStems = store.kitMode;
    context.sessionRate = store.sessionRate;
    context.captureRing = &store.captureRing;
    context.coverage = &store.trackCoverage;
    context.fingerprint = &store.fingerprint;
    context.earlierFingerprint = &store.earlierFingerprint;
    context.earlierFingerprintRate = store.earlierFingerprintRate;
    context.fileBacked = store.fileBacked;
    context.liveCapable = context.refineOn = store.alignsLive();
    context.windowsValid = store.liveWindows.mirror.has_value();
    context.dedupOn = context.dedupKeep = !store.kitMode;
    context.dedupLive = context.dedupOn && store.liveCaptureEligible;
    return context;
}

/// Keeps playback free of holes while hits are measured again. False when the published plan is to stay.
bool PlanBuilder::carryLiveTriggersOver(PassResult& pass)
{
    auto& windows = store.liveWindows;
    const auto published = port.publishedPlan();
    // Old triggers may be mixed into the new plan only if both have the same stage delay and
    // instruments.
    const bool interchangeable = published && published->maxStageDelay == pass.plan.maxStageDelay &&
                                 published->laneInstruments == pass.plan.laneInstruments;
    if (!windows.active || !interchangeable || pass.measureRequests.empty()) {
        // Clearing `active` also makes the next `rebuildWithResults` ask for a rebuild without the
        // live window.
        windows.active = windows.armed = false;
        // A mapped hit that is measured afresh while the host plays, as after a change of rate, keeps the trigger it
        // has until its measure comes back: it is heard a moment after its window, too soon to wait for that.
        if (interchangeable && !pass.measureRequests.empty() && port.hostPlaying())
            keepTriggersOf(*published, pass);
        return true;
    }

    const auto isInFocus = [&](const MeasureRequest& request) { return windows.focus.contains(request.position); };
    // Freshly armed windows hold the new plan back as long as a hit in focus is unmeasured. Both
    // flags stay as they are, so the next rebuild tests this again, and the first one with nothing
    // left to measure in focus goes on to publish.
    if (windows.armed && !windows.used && std::ranges::any_of(pass.measureRequests, isInFocus))
        return false;

    keepTriggersOf(*published, pass);
    // From here on the test above lets every plan through until `computeLiveWindows` clears `used`
    // for a new focus.
    windows.used = true;
    windows.armed = false;
    windows.mirror = windows.focus;
    return true;
}

void PlanBuilder::publish(TriggerPlan plan)
{
    port.publishPlan(std::make_shared<const TriggerPlan>(std::move(plan)));
    ++generation;
}

void PlanBuilder::handOn(std::vector<MeasureRequest> requests, const PassContext& context, bool commitNow)
{
    // The positions are copied before the requests are handed over or moved into `parked`.
    requestedPositions.resize(requests.size());
    std::ranges::transform(requests, requestedPositions.begin(), &MeasureRequest::position);

    // Requests parked by an earlier rebuild belong to an older pass, so they are dropped in either
    // case.
    parked = {};
    if (commitNow)
        measuring.startMeasureJob(context, requests, store.playingKind());
    else
        parked = {std::move(requests), store.playingKind()};
}

void PlanBuilder::commitParked()
{
    // `parked` is emptied before the job starts, so a second call finds nothing and does not start
    // the same job again.
    if (const auto [requests, kind] = std::exchange(parked, {}); !requests.empty())
        measuring.startMeasureJob(buildPassContext(), requests, kind);
}

int PlanBuilder::beginBatch() noexcept
{
    return ++batchDepth;
}

void PlanBuilder::endBatch()
{
    // An `endBatch` without a matching begin is ignored. `deferred` is emptied before the rebuild
    // runs, and the depth is zero by then, so the call is not deferred once more.
    if (batchDepth > 0 && --batchDepth == 0 && deferred)
        rebuildMap(*std::exchange(deferred, std::nullopt));
}

void PlanBuilder::rebuildAround(Playhead playhead)
{
    if (playsTrackMap())
        computeLiveWindows(playhead, false);
    rebuildMap({.liveWindow = port.hostPlaying()});
}

void PlanBuilder::followPlayhead(Playhead playhead)
{
    const auto& windows = store.liveWindows;
    if (!windows.active || !playsTrackMap() || playhead.position < 0 ||
        (windows.focus.contains(playhead.position) && playhead.loop == windows.center.loop))
        return;
    // The running measurement was started for the old focus, so it is given up before the windows
    // move.
    measuring.abandon();
    computeLiveWindows(playhead, true);
    rebuildMap({.liveWindow = true});
}

void PlanBuilder::computeLiveWindows(Playhead playhead, bool armed)
{
    auto& windows = store.liveWindows;
    windows.focus = FocusWindows::around(playhead, store.sessionRate, store.decimation);
    // The loop is kept beside the position because `followPlayhead` compares it: a changed loop
    // moves the windows even if the play head is still inside them.
    windows.center = {std::max<std::int64_t>(playhead.position, 0), playhead.loop};
    windows.used = false;
    windows.armed = armed;
    if (hooks.canRunJobs())
        windows.mirror = windows.focus;
}

void PlanBuilder::rebuildWithResults()
{
    if (const auto playhead = store.liveWindows.pendingUpdate)
        rebuildAround(*playhead);
    else
        rebuildMap({.liveWindow = store.liveWindows.active});
}

void PlanBuilder::publishPolarity(const PassStats& passStats) noexcept
{
    for (int lane = 0; lane < core::laneCount; ++lane)
        if (passStats.voteRan[lane])
            port.publishPolarity(lane, passStats.polarityInverted[lane]);
}

bool PlanBuilder::isPolarityOutdated() const noexcept
{
    for (int lane = 0; lane < core::laneCount; ++lane) {
        const auto found = port.polarity(lane);
        // Only enabled lanes with hits count, and a lane with no polarity found is never outdated.
        // One that was unknown at the last rebuild and is known now does count, because an empty
        // value differs from either polarity.
        if (store.trackMap.laneEnabled[lane] && !store.trackMap.hitsIn(lane).empty() && found &&
            found != lanePolarity[lane])
            return true;
    }
    return false;
}

void PlanBuilder::reportCounts()
{
    const std::pair counts{stats.onsetDerived, stats.unresolved};
    // Nothing is traced only if both the last counts and these are zero. After {2, 1}, a first {0,
    // 0} is still traced, so the trace shows that the rough alignments are gone.
    if (std::exchange(lastReportedCounts, counts) == counts && counts == std::pair{0, 0})
        return;

    std::size_t hitCount = 0;
    for (int lane = 0; lane < core::laneCount; ++lane)
        hitCount += store.trackMap.laneEnabled[lane] ? store.trackMap.hitsIn(lane).size() : 0;
    store.trace(traceRoughAlignments, {hitCount, stats.cacheHits, stats.measured, counts.first, counts.second});
}

void PlanBuilder::publishCaptureRequests()
{
    for (int lane = 0; lane < core::laneCount; ++lane) {
        auto targets = captureTargetsOf(store, lane);
        // Comparing with what was last sent spares the port a publication on each rebuild that
        // changes nothing for the lane.
        if (targets == publishedTargets[lane])
            continue;
        port.publishCaptureTargets(lane, targets);
        publishedTargets[lane] = std::move(targets);
    }
}

} // namespace bt6::map
