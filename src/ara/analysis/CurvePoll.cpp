/*
 * Keeps the lanes' curves and hit windows in step with the document by running at most one reader
 * job at a time. Each poll plans the track, drops windows and records that the plan no longer
 * holds, and makes one candidate per plan entry. If nothing more urgent is under way, the first
 * candidate that needs work is queued. apply takes the result on a later message and writes into
 * the job's record whether, and from when, the entry is to be tried again. That record is all that
 * needsWork knows of earlier attempts.
 */
#include "ara/analysis/CurvePoll.h"

#include "ara/analysis/AraAnalysis.h"
#include "ara/analysis/ReaderJob.h"
#include "ara/instance/InstanceBinding.h"
#include "core/log/Log.h"
#include "map/analysis/LaneCommit.h"

#include <set>

namespace bt6::ara {

namespace {

enum TraceCode : std::uint16_t {
    refinedTrace = 0x0418,
    curvesAppliedTrace = 0x041A,
    curvesDroppedTrace = 0x041E,
    curvesFailedTrace = 0x041F,
};

constexpr double firstRetryMs = 1000.0;
constexpr double longestRetryMs = 5000.0;

} // namespace

std::int64_t CurvePoll::instance() const
{
    auto* owner = binding.port();
    return static_cast<std::int64_t>(owner ? owner->instanceNumber() : 0);
}

// Successive failures wait 1, 2, 4 and then 5 seconds: the fourth delay doubles to 8000 ms and is
// cut to the longest. The failure count stops at mostFailures.
void CurvePoll::backOff(Record& record, double nowMs)
{
    record.done = false;
    double delay = firstRetryMs;
    for (int i = 0; i < record.failures && delay < longestRetryMs; ++i)
        delay *= 2.0;
    record.nextRetryMs = nowMs + std::min(delay, longestRetryMs);
    if (record.failures < mostFailures)
        ++record.failures;
}

bool CurvePoll::needsWork(const Candidate& candidate, double nowMs) const
{
    if (!candidate.sampleAccess || candidate.sampleCount <= 0 || !candidate.hasRange)
        return false;
    const auto known = jobs.find(candidate.key);
    if (known == jobs.end())
        return true;
    const Record& record = known->second;
    // Zero means that no wait is set. A wait holds back even an entry whose source has changed
    // meanwhile.
    if (record.nextRetryMs != 0.0 && record.nextRetryMs > nowMs)
        return false;
    // A finished entry is due again when its source changed, or when it has uncaptured hits that
    // were not yet tried under the present tag. A negative tag means no such hits and asks for
    // nothing.
    return !record.done || record.sourceGeneration != candidate.sourceGeneration ||
           record.sampleCount != candidate.sampleCount ||
           (candidate.refineTag >= 0 && candidate.refineTag != record.refineTag);
}

void CurvePoll::poll(double nowMs)
{
    auto* owner = binding.port();
    auto* controller = binding.document();
    auto* runner = analysis.jobRunner();
    if (owner == nullptr || controller == nullptr || runner == nullptr)
        return;
    auto& port = *owner;
    auto& session = port.map();
    auto& store = session.store;
    const bool analyses = (binding.playbackRenderer() == nullptr || binding.isTrackOwner()) &&
                          binding.inputModeCode() != InputModeCode::Kit;
    // An instance that does not analyse still goes on while it holds window blocks, because the
    // next step is what removes them.
    if (!store.prepared || (!analyses && store.windowBlocks.empty()))
        return;

    const auto collected = analysis.collectRegions();
    const auto plan = planDocumentAnalysis(collected.spans, store.trackCoverage.laneEnabled);
    const double rate = port.sampleRate();

    // The windows of jobs that the plan no longer holds go.
    if (!store.windowBlocks.empty()) {
        // These are the fingerprints under which keepJobWindows stores its blocks, so a block
        // stays exactly as long as its job's identity is in the plan.
        std::vector<std::uint64_t> keys;
        for (const auto& entry : plan.entries)
            if (const auto* source = entrySource(collected, entry.sourceIndex))
                keys.push_back(jobSourceFingerprint(makeJobSourceInfo(entry, source, controller, rate)));
        std::ranges::sort(keys);
        store.windowBlocks.keepOnly(keys);
    }
    if (!analyses)
        return;

    std::vector<Candidate> candidates;
    std::set<int> refinedLanes;
    bool refined = false;
    for (const auto& entry : plan.entries) {
        const auto* source = entrySource(collected, entry.sourceIndex);
        const map::Range range{entry.timelineStart, entry.timelineEnd};
        // Refining takes in the whole lane, so once per poll and lane is enough. The tag below
        // asks again for uncaptured hits and so sees only those that refining left over.
        if (!refinedLanes.contains(entry.lane) && store.refiner.hasUncapturedHits(entry.lane, range)) {
            refinedLanes.insert(entry.lane);
            // The call stands before the "or" so that it runs for later lanes too, even when an
            // earlier lane already changed something.
            refined = store.refineHitsInRange(entry.lane) > 0 || refined;
        }
        const auto generation = source ? controller->sourceChanges().changeCount(source->id) : 0;
        // Each entry gives one candidate, even without a source, because the loop that starts a
        // job uses the same index for both lists. The pass option goes through an unsigned type so
        // that it cannot come out negative and pass for "no uncaptured hits".
        candidates.push_back(
            {.key = {source ? source->persistentId : std::string(), entry.sourceStart, entry.sourceEnd,
                     entry.timelineStart, entry.lane},
             .sourceGeneration = generation,
             .sampleCount = source ? source->sampleCount : 0,
             .sampleAccess = source && source->sampleAccessEnabled,
             .refineTag = store.refiner.hasUncapturedHits(entry.lane, range)
                              ? static_cast<std::int64_t>(static_cast<std::uint32_t>(store.trackMap.passOption))
                              : -1,
             .hasRange = entry.sourceStart < entry.sourceEnd});
    }
    if (refined)
        session.rebuildMap();

    // The key holds the source and timeline positions, so a moved region gets a new key and its
    // old record goes, wait included.
    std::erase_if(jobs, [&](const auto& record) {
        return std::ranges::none_of(candidates, [&](const Candidate& each) { return each.key == record.first; });
    });
    // An edit may have cured what made a job fail, so all waits end. The failure counts stay: an
    // entry that fails again waits longer than the last time.
    if (const auto stamp = static_cast<std::uint64_t>(controller->editCount()); stamp != documentStamp) {
        documentStamp = stamp;
        for (auto& [key, record] : jobs)
            record.nextRetryMs = 0.0;
    }

    // The hits come first: a document pass's jobs would wait behind a curve job at the runner's front.
    const bool steinberg = binding.hostProfile().isSteinberg();
    if (running || analysis.outstandingJobs() > 0 || !binding.hasRelevantRegion() ||
        (steinberg && (binding.hostIsPlaying() || controller->excludedSource() != noObject)))
        return;

    // One attempt per poll, whether it is queued or fails to prepare. A failed entry then sits out
    // its wait, which lets the next candidate have its turn.
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const Candidate& candidate = candidates[i];
        if (!needsWork(candidate, nowMs))
            continue;
        const PlanEntry& entry = plan.entries[i];
        const auto* source = entrySource(collected, entry.sourceIndex);
        const map::Range range{entry.timelineStart, entry.timelineEnd};

        ReaderJob::Request request;
        request.entry = entry;
        request.sessionRate = rate;
        request.inputMode = binding.inputModeCode();
        request.curveFromSettings = true;
        request.input = owner->laneAnalysisInput(entry.lane);
        request.input.collectTails = true;
        request.input.capturePeaks = true;
        std::int64_t unrefined = 0;
        // Only hits without a capture are handed to the job; their number goes along for the log.
        if (candidate.refineTag >= 0) {
            request.input.captureAt = store.refiner.collectUncapturedHits(entry.lane, range);
            unrefined = std::ssize(request.input.captureAt);
            request.input.tailWindows = map::pickRefineCandidates(session, entry.lane, range);
        }
        auto job = std::make_unique<ReaderJob>();
        // The record is made before the job is prepared, so that a failure has a place to keep its
        // wait.
        auto& record = jobs[candidate.key];
        if (!job->prepareWithLead(source, request, entrySource(collected, entry.leadSourceIndex))) {
            backOff(record, nowMs);
            return;
        }
        ++started;
        record.nextRetryMs = 0.0;
        running = true;
        // The identity, the tag and the key are taken now, as the plan and the candidates are gone
        // when the result arrives. At the front, the job survives clearPending and its result does
        // not go stale.
        runner->enqueue(
            std::move(job),
            [this, info = makeJobSourceInfo(entry, source, controller, rate), refineTag = candidate.refineTag,
             unrefined, key = candidate.key](AraAnalysisJob6::Result result) {
                apply(info, refineTag, unrefined, key, std::move(result));
            },
            true, steinberg);
        return;
    }
}

void CurvePoll::keepJobWindows(const JobSourceInfo& info, const map::LaneResults& results)
{
    // jobStillPlanned is false without a port, so the port used below is there.
    if (results.peakPositions.empty() || !analysis.tasks().jobStillPlanned(info))
        return;
    binding.port()->map().store.windowBlocks.storeLaneWindows(
        {.key = jobSourceFingerprint(info),
         .lane = info.lane,
         .range = {info.timelineStart, info.timelineEnd},
         .positions = results.peakPositions,
         .windows = results.peakWindows});
}

void CurvePoll::apply(const JobSourceInfo& info, std::int64_t refineTag, std::int64_t unrefined, const Key& key,
                      AraAnalysisJob6::Result result)
{
    // Comes before every return; left set, it would keep poll from ever starting another job.
    running = false;
    auto* owner = binding.port();
    if (owner == nullptr)
        return;
    auto& session = owner->map();
    // poll may have dropped the record while the job ran. This makes a new one, which the next
    // poll removes if the entry is still not planned.
    auto& record = jobs[key];
    const double now = juce::Time::getMillisecondCounterHiRes();
    // Being stopped is not a failure: the entry is due again at the next poll, without a wait and
    // without counting towards the back-off.
    if (result.status == JobStatus::Stopped) {
        record.done = false;
        record.nextRetryMs = 0.0;
        return;
    }
    if (!result.completed) {
        backOff(record, now);
        log::trace(curvesFailedTrace,
                   {instance(), info.lane, info.timelineStart, info.timelineEnd, static_cast<int>(result.status),
                    (record.nextRetryMs - now) * 0.001},
                   info.persistentId);
        return;
    }
    // The audio was read but belongs to an arrangement that is gone, so nothing of it is merged.
    // Whatever the plan holds now may run at once.
    if (!analysis.tasks().jobStillPlanned(info)) {
        record.done = false;
        record.nextRetryMs = 0.0;
        log::trace(curvesDroppedTrace, {instance(), info.lane, info.timelineStart, info.timelineEnd},
                   info.persistentId);
        return;
    }

    keepJobWindows(info, result.lane);
    auto& store = session.store;
    map::mergeLaneFeatures(store.trackFeatures, info.lane, result.lane);
    store.trackFeatures.addExcluded(info.lane, {result.lane.firstColumn, std::ssize(result.lane.columns)});
    ++store.liveGeneration;
    // The members not named return to their defaults, which ends any back-off. The generation is
    // the one the job was queued with, so a later change of the source makes the entry due again.
    // The tag is carried over, since this job may not have refined.
    record = {.sourceGeneration = info.sourceGeneration,
              .sampleCount = info.sampleCount,
              .done = true,
              .refineTag = record.refineTag};
    // The column count leaves out those before firstColumn: 900 columns with a firstColumn of 100
    // are logged as 800.
    log::trace(curvesAppliedTrace,
               {instance(), info.lane, info.timelineStart, info.timelineEnd,
                std::ssize(result.lane.columns) - result.lane.firstColumn,
                static_cast<std::int64_t>(info.sourceGeneration), result.wallSeconds},
               info.persistentId);
    if (refineTag >= 0) {
        // Kept even when no window is applied; otherwise hits that cannot be captured would have
        // the same job run again at every poll.
        record.refineTag = refineTag;
        const int applied = map::applyRefinedWindows(session, info.lane, result.lane, result.windowRing.get());
        log::trace(refinedTrace, {instance(), info.lane, info.timelineStart, info.timelineEnd, unrefined, applied,
                                  result.wallSeconds});
        if (applied > 0)
            session.rebuildMap();
    }
}

} // namespace bt6::ara
