/*
 * Runs at most one current job per lane and carries its results into the hit map. startFinishJob
 * adds to the lane's pending ranges, cancels the job before it and takes one of three routes:
 * tasks for the record's sink, a background runner, or the calling thread. On each route the
 * results pass through applyFinishResult, which drops those of a replaced job and otherwise takes
 * in the hits and clears the window from the pending ranges. Cancelling leaves those ranges in
 * place, so a later start can take them up again.
 */
#include "map/finish/FinishScheduler.h"

#include "map/finish/FinishedHits.h"
#include "map/finish/ThroughputRegistry.h"

#include <cmath>

namespace bt6::map {
namespace {

using finish::FinishWindow;
using finish::Fsa6;
using finish::Stage;

constexpr std::uint16_t laneTraceCode = 0x0323;
constexpr std::uint16_t jobTraceCode = 0x0326;
constexpr int localBlockSize = 1024;
constexpr double cacheIdleMs = 30000.0;

// Local work takes the lane's current tracker settings, with the session rate put over theirs.
AnalysisInput localInput(const Fsa6& record, const dsp::OnsetTrackerSettings& tracker,
                         const FinishHost::Conditions& conditions)
{
    AnalysisInput input{.detect = tracker,
                        .blockSize = localBlockSize,
                        .hatThreshold = record.hatThreshold,
                        .preChain = record.preChain,
                        .keepSoftTriggers = conditions.keepSoftTriggers};
    input.detect.sampleRate = static_cast<float>(conditions.sessionRate);
    return input;
}

// Delegated work starts from the record's own prepared input, with the peak capture, capture
// positions and tail windows taken out.
AnalysisInput delegatedInput(const Fsa6& record)
{
    auto input = record.preparedInput;
    input.capturePeaks = false;
    input.captureAt.clear();
    input.tailWindows.reset();
    return input;
}

RangeSet analysedRangesLackingOnsets(const HitMap& map, const CoverageTable& coverage, int lane)
{
    RangeSet lacking;
    // One hit without an onset is enough to add the whole range.
    for (const Range range : coverage.rangesInState(lane, CoverageState::Analysed))
        if (std::ranges::any_of(map.hitsIn(lane, range), [](const Hit& hit) { return hit.onsetIndex < 0; }))
            lacking.add(range);
    return lacking;
}

/// How long the user has waited for the jobs, and still will.
struct Wait {
    double elapsedSeconds = 0.0;
    double remainingSeconds = 0.0;
    bool uncertain = false;

    void include(const Fjb6& job, double nowMs)
    {
        // Elapsed time is that of the longest waiting job, while remaining time adds up over all
        // jobs and stages.
        elapsedSeconds = std::max(elapsedSeconds, (nowMs - job.startMs) / 1000.0);
        // With no total in any stage the work has not been measured yet, so a remainder of zero
        // would mean nothing.
        uncertain |= std::ranges::all_of(finish::stages, [&](Stage stage) { return (*job.timer)[stage].total <= 0; });
        for (const auto stage : finish::stages) {
            const auto left =
                ThroughputRegistry::instance().secondsLeft(job.finish->throughputKind(), stage, job.rate, *job.timer);
            // A stage without an estimate adds no time but makes the whole wait uncertain.
            remainingSeconds += left.value_or(0.0);
            uncertain |= !left;
        }
    }

    /// A display that would vanish at once is worse than none.
    bool isWorthShowing() const noexcept
    {
        // After 0.5 s with 0.8 s left the sum of 1.3 exceeds longWait, so it shows. After 1.1 s
        // with 0.1 s left it shows just when the estimate is uncertain.
        constexpr double patience = 1.0, longWait = 1.2, shortestDisplay = 0.25;
        const bool impatient = elapsedSeconds >= patience;
        return (uncertain && impatient) ||
               (remainingSeconds >= shortestDisplay && (impatient || elapsedSeconds + remainingSeconds > longWait));
    }
};

} // namespace

FinishScheduler::FinishScheduler(FinishHost& session, Track parts, const JobRunners& threads, const TraceSink& sink,
                                 const core::Clock& timeSource)
    : host(session), track(parts), runners(threads), traceSink(sink), clock(timeSource)
{}

FinishScheduler::~FinishScheduler()
{
    // The jobs are told to stop first. Once the owner is gone, the cache refuses whatever a
    // running job still hands in.
    cancelLaneJobs(false);
    cache->removeOwner(cacheOwnerId);
}

void FinishScheduler::startFinishJob(int lane, Range range, const Detection& detection, bool rebuild)
{
    const auto conditions = host.finishConditions();
    if (!conditions.refinementEnabled || !provider || !track.map.isEnabled(lane))
        return;
    const auto tracker = host.laneTrackerSettings(lane);
    if (!tracker)
        return;

    // Noted before the exits below, so that work which cannot start now stays pending for
    // kickFinishJobs or startLanePasses. Those two pass an empty range to start what is already
    // waiting.
    lanes[lane].pending.add(range);
    const auto record = conditions.trackInUse ? provider(lane) : nullptr;
    if (!record || !record->isUsable())
        return;
    // The old job ends even if none can follow it, for instance because the host is playing.
    cancel(lane);
    if (conditions.hostPlaying || (held && record->isDelegated()))
        return;

    auto input = record->isDelegated() ? delegatedInput(*record) : localInput(*record, *tracker, conditions);
    // These replace the values of either input, and must be set before makeJob takes the
    // fingerprint of it.
    input.detect.threshold = detection.threshold;
    input.detect.retriggerMs = detection.retriggerMs;
    input.detect.peakRatio = detection.sensitivity;
    // The job has to be the lane's current one before it runs, because applyFinishResult counts
    // the results of any other as stale.
    const auto job = lanes[lane].job = makeJob(lane, record, std::move(input));
    ++lanes[lane].counters.jobsStarted;
    lastActivityMs = clock.nowMillis();

    // Running in the background also needs the jobHook, through which the results come back.
    // Without a runner or a hook the work is done on the calling thread.
    const auto& runner = runners.finishRunner ? runners.finishRunner : runners.analysisRunner;
    if (record->isDelegated())
        runDelegated(job, rebuild);
    else if (runner && runners.jobHook)
        runInBackground(job, runner);
    else
        runNow(job, rebuild);
}

FinishScheduler::JobPtr FinishScheduler::makeJob(int lane, std::shared_ptr<const Fsa6> record,
                                                 AnalysisInput input) const
{
    // Taken before the input is moved into the job, after which it could no longer be read. The
    // job also gets its own copy of the pending ranges and the current cache generation, so that
    // an invalidation during the run keeps its results out of the cache.
    const auto fingerprint = settingsFingerprint(input);
    return std::make_shared<Fjb6>(Fjb6{.lane = static_cast<std::uint8_t>(lane),
                                       .finish = std::move(record),
                                       .input = std::move(input),
                                       .fingerprint = fingerprint,
                                       .pending = lanes[lane].pending,
                                       .cache = cache,
                                       .ownerId = cacheOwnerId,
                                       .ownerGeneration = cache->generationOf(cacheOwnerId),
                                       .timer = std::make_shared<finish::Fwk6>(),
                                       .rate = host.finishConditions().sessionRate,
                                       .traced = !held,
                                       .startMs = clock.nowMillis()});
}

void FinishScheduler::runInBackground(const JobPtr& job, const JobRunner& runner)
{
    const auto apply =
        lifetime.guard([this, job](const Fkp6::Result& result) { applyFinishResult(job, *result, true); });
    const auto end = lifetime.guard([this, job] { endFinishJob(job); });
    runner([job, apply, end, post = runners.jobHook] {
        const auto windows = job->planFinishWindows();
        // Totals up the uncached windows before the first is analysed, so that the progress
        // estimate knows the whole amount from the start.
        for (const auto& window : windows)
            if (!job->cache->lookup(job->cacheKey(window)))
                (*job->timer)[Stage::Analyse].total += window.range().length();
        // The analysis happens here on the runner, and just the applying is posted. After a cancel
        // the remaining windows are skipped, but the end is posted all the same.
        for (const auto& window : windows)
            if (!*job->cancel)
                post(std::bind_front(apply, job->finishWindowCached(window)));
        post(end);
    });
}

void FinishScheduler::runNow(const JobPtr& job, bool rebuild)
{
    // Applied without a rebuild per window; one at the end serves them all.
    for (const auto& window : job->planFinishWindows())
        applyFinishResult(job, *job->finishWindowCached(window), false);
    // Ends the job directly and not through endFinishJob, so neither its throughput nor a job
    // trace goes out.
    lanes[job->lane].job.reset();
    traceLane(job->lane);
    if (rebuild)
        host.rebuildAfterFinish();
}

void FinishScheduler::runDelegated(const JobPtr& job, bool rebuild)
{
    std::vector<FinishWindow> windows;
    // A planner that fails may have filled in some windows already, so they are discarded.
    if (!job->finish->delegatedPlanner(windows))
        windows.clear();
    job->dropWindowsNotPending(windows);

    // Counted as a task of its own, so that a sink that answers at once cannot end the job halfway.
    ++job->pendingTasks;
    for (const auto& window : windows) {
        // Checked for each window, because the calls below reach out to the host and the sink, and
        // the lane may be started anew meanwhile.
        if (*job->cancel)
            break;
        ++job->windowsSeen;
        if (const auto cached = job->cachedResult(window)) {
            ++job->cachedWindows;
            applyFinishResult(job, *cached, false);
        } else {
            offerTask(job, window);
        }
    }
    // Gives back the job's own count. With two cached windows and one task outstanding the count
    // falls from 2 to 1, and the task's completion ends the job; if nothing is outstanding it ends
    // here.
    if (--job->pendingTasks == 0)
        endFinishJob(job);
    // The cached windows were applied without a rebuild, so they share this one. Fresh results ask
    // for their own as they arrive.
    if (rebuild && job->cachedWindows > 0)
        host.rebuildAfterFinish();
}

void FinishScheduler::offerTask(const JobPtr& job, const FinishWindow& window)
{
    // Changes the task count and the stage totals together, so that book(-1) exactly undoes
    // book(+1).
    const auto book = [&](int tasks) {
        job->pendingTasks += tasks;
        for (const auto stage : finish::stages)
            (*job->timer)[stage].total += tasks * window.range().length();
    };
    // A null result just counts the task off and leaves its window pending.
    const auto completion = lifetime.guard([this, job](const Fkp6::Result& result) {
        if (result) {
            // Stored before it is applied, so a result that comes too late for its lane can still
            // serve a later job with the same settings.
            job->store(result);
            applyFinishResult(job, *result, true);
        }
        if (--job->pendingTasks <= 0)
            endFinishJob(job);
    });

    // Booked before the offer, since the sink may call the completion before it returns. A refused
    // window is unbooked and stays pending.
    book(+1);
    if (!job->finish->taskSink({job->lane, window, job->input, job->cancel, job->timer, completion}))
        book(-1);
}

void FinishScheduler::applyFinishResult(const JobPtr& job, const finish::Fst6& result, bool rebuild)
{
    const int lane = job->lane;
    // Bound by reference, so the changes below reach the lane itself. The names follow the order
    // of LaneState's members, and reordering those would bind them differently.
    auto& [current, pending, counters, atLastTrace] = lanes[lane];
    const auto conditions = host.finishConditions();
    // A result turned away here leaves its window pending for another run.
    if (job != current || conditions.hostPlaying || !conditions.refinementEnabled) {
        ++counters.staleResults;
        return;
    }
    ++(result.fromCache ? counters.cachedWindows : counters.freshWindows);
    lastActivityMs = clock.nowMillis();
    // An invalid result has been counted above but clears nothing.
    if (!result.valid) {
        ++counters.invalidResults;
        return;
    }

    // The part before settleEnd is not used: a window from 1000 to 5000 with settleEnd 1800 yields
    // hits from 1800 on.
    const Range trusted{std::max(result.window.start, result.settleEnd), result.window.end};
    // Hits are replaced just where the job was asked to work, the lane still waits, and the
    // coverage is still Analysed. Ranges that changed during the run are thus left alone.
    const auto ranges = job->pending.clipped(trusted).intersection(pending).intersection(
        track.coverage.rangesInState(lane, CoverageState::Analysed));
    // Follows the computation of ranges, which reads pending. The whole window goes, including the
    // part before settleEnd, which would otherwise call for the same window again.
    pending.remove(result.window.range());

    const auto replaced =
        finish::takeFinishedHits(track.map, track.ring, lane, result, ranges, track.coverage.analysedFromStart(lane));
    // The hits have been replaced, so the edits must find theirs again before the host hears of
    // it.
    track.map.reanchorEdits(track.features.columnViews());
    if (replaced.windowsMissing)
        track.refiner.refineHitsInRange(lane, wholeTimeline);
    ++counters.windowsApplied;
    counters.hitsApplied += replaced.hits;
    host.hitsFinished();
    // Callers that apply several windows in a row pass false and rebuild once themselves.
    if (rebuild)
        host.rebuildAfterFinish();
}

void FinishScheduler::endFinishJob(const JobPtr& job)
{
    // Published for a replaced job too, since the speed it measured holds regardless of its
    // results.
    ThroughputRegistry::instance().publish(job->finish->throughputKind(), job->rate, *job->timer);
    if (job != lanes[job->lane].job)
        return;
    // The callers hold their own pointer to the job, so it outlives this reset and can still be
    // traced.
    lanes[job->lane].job.reset();
    traceLane(job->lane);
    if (job->traced)
        traceJob(*job);
}

void FinishScheduler::traceLane(int lane)
{
    LaneState& state = lanes[lane];
    // Counts since the last trace that was sent: 7 windows now against 5 then gives 2.
    const auto windows = state.counters.windowsApplied - state.atLastTrace.windowsApplied;
    const auto hits = state.counters.hitsApplied - state.atLastTrace.hitsApplied;
    // The refiner has one count for all lanes, so this can include refinements of other lanes.
    const auto refined = track.refiner.refineCount - refinedAtLastTrace;
    const auto unfinished = std::ranges::count_if(track.map.hitsIn(lane), [this](const Hit& hit) {
        return hit.onsetIndex < 0 && !track.ring.holdsWindowOf(hit);
    });
    // Nothing is sent for a lane with nothing to tell, and the baselines stay where they were.
    if (windows == 0 && unfinished == 0 && refined == 0)
        return;
    sendTrace(traceSink, laneTraceCode, {lane, windows, hits, unfinished, state.pending.size(), refined});
    state.atLastTrace = state.counters;
    refinedAtLastTrace = track.refiner.refineCount;
}

void FinishScheduler::traceJob(const Fjb6& job) const
{
    // Clamped at 0, should the clock read earlier than the start. A job whose progress was never
    // shown reports -1 instead.
    const auto msSince = [now = clock.nowMillis()](double ms) { return std::llround(std::max(now - ms, 0.0)); };
    sendTrace(traceSink, jobTraceCode,
              {job.lane, job.finish->throughputKind(), job.windowsSeen, job.cachedWindows,
               (*job.timer)[Stage::Analyse].samples.load(), msSince(job.startMs),
               job.shownMs ? msSince(*job.shownMs) : -1});
}

FinishScheduler::Detection FinishScheduler::mapDetection() const noexcept
{
    return {track.map.threshold, track.map.minGapMs, engine::scaledDetail(track.map.auxLevel)};
}

bool FinishScheduler::kickFinishJobs()
{
    if (!host.finishConditions().refinementEnabled || !provider)
        return false;
    bool changed = false;
    for (int lane = 0; lane < core::laneCount; ++lane) {
        LaneState& state = lanes[lane];
        if (!track.map.isEnabled(lane))
            continue;
        // A lane that is not delegated and has nothing waiting is searched for hits without an
        // onset; delegated lanes work from their pending ranges alone.
        if (state.pending.empty() && !isDelegatedLane(lane))
            state.pending = analysedRangesLackingOnsets(track.map, track.coverage, lane);

        const auto appliedBefore = state.counters.windowsApplied;
        if (!state.pending.empty())
            startFinishJob(lane, {}, mapDetection(), false);
        // Sees windows applied during the call itself, such as cached ones or those of runNow.
        // These were applied without a rebuild, so the return value tells the caller of the
        // change; background results ask for a rebuild when they arrive.
        changed |= state.counters.windowsApplied != appliedBefore;
    }
    return changed;
}

void FinishScheduler::startLanePasses()
{
    if (held || host.finishConditions().hostPlaying)
        return;
    // A lane with a job is passed over, because startFinishJob would cancel that job and begin
    // again.
    for (int lane = 0; lane < core::laneCount; ++lane)
        if (!lanes[lane].job && !lanes[lane].pending.empty() && isDelegatedLane(lane))
            startFinishJob(lane, {}, mapDetection(), true);
}

void FinishScheduler::setEditorHold(bool hold)
{
    if (std::exchange(held, hold) == hold)
        return;
    for (int lane = 0; lane < core::laneCount; ++lane) {
        Fjb6* job = lanes[lane].job.get();
        if (!job)
            continue;
        // A hold stops jobs that are not local, and their ranges wait for the release. A local job
        // begun under the hold runs on and becomes traced at the release, with its waiting time
        // counted from then.
        if (hold && job->finish->kind != finish::SourceKind::Local)
            cancel(lane);
        else if (!hold && !std::exchange(job->traced, true))
            job->startMs = clock.nowMillis();
    }
    // Returns at once when the hold has just begun, since held is already set.
    startLanePasses();
}

void FinishScheduler::cancel(int lane)
{
    // Emptying the slot makes late results stale, and the flag stops the work itself. The job
    // lives on for as long as callbacks hold it.
    if (const auto job = std::exchange(lanes[lane].job, nullptr))
        *job->cancel = true;
}

void FinishScheduler::cancelLaneJobs(bool clearRanges)
{
    for (int lane = 0; lane < core::laneCount; ++lane) {
        cancel(lane);
        if (clearRanges)
            lanes[lane].pending.clear();
    }
}

void FinishScheduler::swapLanes(int a, int b)
{
    if (!core::isLane(a) || !core::isLane(b) || a == b)
        return;
    // Jobs and cache keys carry a lane number, so after the swap they would answer for the wrong
    // lane. The pending ranges go along with their lanes, and hence are not cleared.
    cancelLaneJobs(false);
    std::swap(lanes[a].pending, lanes[b].pending);
    invalidateCache();
}

void FinishScheduler::invalidateCache()
{
    cache->invalidateOwner(cacheOwnerId);
}

void FinishScheduler::dropCacheIfIdle()
{
    // Activity is a job start or an arriving current result. The size test keeps idle calls from
    // raising the generation again and again when nothing is cached.
    if (clock.nowMillis() - lastActivityMs > cacheIdleMs && cache->bytesOf(cacheOwnerId) != 0)
        invalidateCache();
}

bool FinishScheduler::analysisProgressDue()
{
    std::vector<Fjb6*> awaited;
    for (const auto& lane : lanes)
        if (lane.job && lane.job->traced)
            awaited.push_back(lane.job.get());
    // Once shown, the display stays until no traced job is left, even if the estimate drops, so it
    // does not flicker.
    if (awaited.empty() || progressShown)
        return progressShown = !awaited.empty();

    const double nowMs = clock.nowMillis();
    Wait wait;
    for (const Fjb6* job : awaited)
        wait.include(*job, nowMs);
    if (!wait.isWorthShowing())
        return false;
    // A job that already has a time keeps it, so the trace measures from its first display.
    for (Fjb6* job : awaited)
        job->shownMs = job->shownMs.value_or(nowMs);
    return progressShown = true;
}

bool FinishScheduler::isDelegatedLane(int lane) const
{
    // The provider is not asked about an invalid lane, and a lane without a record counts as not
    // delegated.
    const auto record = core::isLane(lane) && provider ? provider(lane) : nullptr;
    return record && record->kind != finish::SourceKind::Local;
}

} // namespace bt6::map
