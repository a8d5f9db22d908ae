/*
 * Carries one analysis pass from plan to committed track map. Starting a pass cancels what the
 * last one left, reserves a lane range for each stretch a job can be prepared for and puts the
 * jobs on the runner; their answers come back one by one, and the last one commits the pass. The
 * pass serial ties answers to their pass, and an answer's position in the pending list ties it to
 * its reservation, so the serial must rise whenever that list is emptied. The count of outstanding
 * jobs decides when the pass ends. Failed host reads are remembered by source id until the next
 * pass starts or this one is abandoned.
 */
#include "ara/analysis/DocumentPass.h"

#include "ara/analysis/AraAnalysis.h"
#include "ara/analysis/ReaderJob.h"
#include "ara/instance/InstanceBinding.h"
#include "core/Clock.h"
#include "core/log/Log.h"

namespace bt6::ara {

namespace {

enum TraceCode : std::uint16_t {
    passStartedTrace = 0x040D,
    coverageResetTrace = 0x040E,
    passFinishedTrace = 0x0415,
    jobAppliedTrace = 0x041C,
    jobFailedTrace = 0x041D,
    resultDroppedTrace = 0x0431,
    retryTrace = 0x043E,
};

// 64 MiB, granted to each job separately rather than shared by the pass.
constexpr std::int64_t jobWindowBudgetBytes = 67'108'864;

constexpr auto nowMs = core::monotonicMillis;

} // namespace

std::int64_t DocumentPass::instance() const
{
    auto* owner = binding.port();
    return static_cast<std::int64_t>(owner ? owner->instanceNumber() : 0);
}

std::uint64_t DocumentPass::changeValue() const
{
    auto* controller = binding.document();
    return controller ? controller->sourceChanges().sampleAccessEnableCount() : 0;
}

// An id that is no longer in the document reads as not enabled, so a failed read of a source that
// has gone is noted for a retry but cannot make one due.
bool DocumentPass::sampleAccessEnabled(const std::string& persistentId) const
{
    for (const auto& source : binding.document()->document().sources)
        if (source->persistentId == persistentId)
            return source->sampleAccessEnabled;
    return false;
}

// Only entries still marked queued are returned to their lane; an answered job has cleared its
// mark, which keeps a range from being returned twice. Clearing the list invalidates the positions
// held by the jobs' callbacks.
void DocumentPass::giveBackRequests()
{
    auto& session = binding.port()->map();
    for (const auto& each : pending)
        if (each.queued)
            map::unqueueLaneRange(session, each.request);
    pending.clear();
}

void DocumentPass::putOff() noexcept
{
    // With no answer due the flag is left alone, because it is the last answer that takes it down
    // again through `finish`.
    if (outstanding > 0)
        dropRunningResults = true;
}

void DocumentPass::followLaneSwap(int a, int b) noexcept
{
    // The `else if` keeps a request from being swapped straight back: with a = 0 and b = 2, lane 0
    // becomes 2, lane 2 becomes 0 and lane 1 stays.
    for (auto& each : pending) {
        auto& lane = each.request.lane;
        if (lane == a)
            lane = b;
        else if (lane == b)
            lane = a;
    }
}

void DocumentPass::abandon()
{
    giveBackRequests();
    if (auto* runner = analysis.jobRunner())
        runner->clearPending();
    binding.port()->map().finishing.cancelLaneJobs(true);

    // From here on, callbacks that carry the old serial return before they touch the list or the
    // count.
    ++serial;
    outstanding = 0;
    retryPending = false;
    retrySources.clear();
    identityAtPass = changeValue();
}

void DocumentPass::start(const CollectedRegions& collected, const DocumentPlan& plan, bool fresh, InputModeCode mode)
{
    auto& owner = *binding.port();
    auto& session = owner.map();
    session.store.documentPassRunning = false;
    giveBackRequests();
    analysis.jobRunner()->clearPending();
    session.finishing.cancelLaneJobs(fresh);
    ++serial;
    outstanding = 0;
    identityAtPass = changeValue();
    retryPending = false;
    retrySources.clear();
    dropRunningResults = false;
    jobSeconds = 0.0;
    passStartMs = nowMs();
    log::trace(passStartedTrace,
               {instance(), std::ssize(collected.sources), std::ssize(collected.spans), std::ssize(plan.entries),
                std::ssize(plan.uncoveredRanges), plan.extent, mode == InputModeCode::Drum, fresh});

    if (fresh) {
        session.setTimelineLength(plan.extent);
        const bool stored = binding.storeTrackMapBlock(false);
        log::trace(coverageResetTrace, {instance(), stored, binding.mapIsEmptyNow()});
    }
    // An empty timeline has nothing to queue, so the map is brought up to date here and the pass
    // ends without `finish`; it is not counted as completed.
    if (plan.extent <= 0) {
        session.rebuildMap();
        session.syncFromProcessor();
        owner.refreshLatency();
        return;
    }

    // One above the option the map holds now, so a map at 4 gets results tagged 5. Results,
    // uncovered ranges and the final stamp all share this tag.
    passTag = session.store.trackMap.passOption + 1;
    uncoveredRanges = plan.uncoveredRanges;
    queueJobs(collected, plan);
    // No callback will come if the plan has no entries or every job refused to prepare, so the
    // pass is closed here.
    if (outstanding == 0)
        finish();
}

void DocumentPass::queueJobs(const CollectedRegions& collected, const DocumentPlan& plan)
{
    auto& owner = *binding.port();
    const double sessionRate = owner.sampleRate();
    const auto sourceAt = [&](std::int32_t index) -> const AudioSource* {
        return index >= 0 && index < std::ssize(collected.sources) ? collected.sources[index] : nullptr;
    };

    for (const PlanEntry& entry : plan.entries) {
        const AudioSource* source = sourceAt(entry.sourceIndex);
        ReaderJob::Request request;
        request.entry = entry;
        request.sessionRate = sessionRate;
        request.inputMode = binding.inputModeCode();
        request.input = owner.laneAnalysisInput(entry.lane);
        request.input.collectTails = true;
        request.input.capturePeaks = true;
        request.curveBudgetBytes = jobWindowBudgetBytes;
        request.timer = std::make_shared<map::finish::Fwk6>();

        auto job = std::make_unique<ReaderJob>();
        // Skipped before anything is reserved or counted, which keeps the list and the outstanding
        // count in step.
        if (!job->prepareWithLead(source, request, sourceAt(entry.leadSourceIndex)))
            continue;

        // The callback keeps a position, not a pointer, since the list may reallocate while later
        // entries are added.
        const auto index = pending.size();
        const map::Range range{entry.timelineStart, entry.timelineEnd};
        // An invalid lane or empty range reserves nothing but still gets an entry, so its answer
        // is counted like the others.
        const bool queued = core::isLane(entry.lane) && !range.empty();
        pending.push_back({queued ? map::queueLaneRange(owner.map(), entry.lane, range)
                                  : map::LaneRangeRequest{entry.lane, range, {}},
                           queued});
        ++outstanding;

        const auto info = makeJobSourceInfo(entry, source, binding.document(), sessionRate);
        analysis.jobRunner()->enqueue(
            std::move(job),
            [this, passSerial = serial, index, info](AraAnalysisJob6::Result result) {
                onJobDone(passSerial, index, info, std::move(result));
            },
            false, true);
    }
}

void DocumentPass::onJobDone(std::int64_t passSerial, std::size_t index, const JobSourceInfo& source,
                             AraAnalysisJob6::Result result)
{
    // The serial is compared first: after a restart the same position may belong to a request of
    // the newer pass.
    if (passSerial != serial || index >= pending.size())
        return;
    auto& session = binding.port()->map();
    PendingRequest& each = pending[index];
    // The mark is cleared before the range is applied or returned, so a later `giveBackRequests`
    // passes over this entry.
    const bool wasQueued = std::exchange(each.queued, false);
    const auto& request = each.request;
    --outstanding;

    if (dropRunningResults) {
        if (wasQueued)
            map::unqueueLaneRange(session, request);
        log::trace(resultDroppedTrace,
                   {instance(), request.lane, request.range.start, request.range.end, result.completed});
    } else if (result.completed) {
        // The windows are offered to the cache even where no range was reserved; only the lane
        // commit depends on the reservation.
        analysis.curves().keepJobWindows(source, result.lane);
        if (wasQueued) {
            map::applyLaneResults(session, request, result.lane, passTag, result.windowRing.get());
            session.store.refineHitsInRange(request.lane);
        }
        jobSeconds += result.wallSeconds;
        log::trace(jobAppliedTrace, {instance(), request.lane, request.range.start, request.range.end,
                                     std::ssize(result.lane.hits), result.wallSeconds});
    } else {
        if (wasQueued)
            map::unqueueLaneRange(session, request);
        log::trace(jobFailedTrace,
                   {instance(), request.lane, request.range.start, request.range.end, static_cast<int>(result.status)});
        // Only a failed host read is worth repeating, and only if access is off now or was enabled
        // again since the pass began. The second case catches a source that was shut during the
        // read and has reopened before this answer. Other failures would not be cured by a change
        // of access.
        if (result.status == JobStatus::HostReadFailed &&
            (!sampleAccessEnabled(source.persistentId) || changeValue() != identityAtPass)) {
            retryPending = true;
            if (std::ranges::find(retrySources, source.persistentId) == retrySources.end())
                retrySources.push_back(source.persistentId);
        }
    }
    if (outstanding == 0)
        finish();
}

void DocumentPass::finish()
{
    // A pass that was put off ends here uncommitted: no coverage is settled, nothing is stored and
    // the pass is not counted.
    if (std::exchange(dropRunningResults, false))
        return;
    auto& owner = *binding.port();
    auto& session = owner.map();
    // Ranges without a region get no job, so they are settled here; coverage is only read for the
    // trace after that.
    map::settleUncoveredRanges(session, uncoveredRanges, passTag);
    map::stampAndReanchor(session, passTag);
    session.rebuildMap();
    session.syncFromProcessor();
    owner.refreshLatency();
    binding.storeTrackMapBlock(false);
    session.finishing.startLanePasses();
    ++finishedPasses;
    const bool complete = session.store.trackCoverage.isComplete();
    log::trace(passFinishedTrace, {instance(), passTag, complete, binding.document() != nullptr && complete, jobSeconds,
                                   (nowMs() - passStartMs) * 0.001});
}

// With no noted sources the answer is false. The notes themselves are left standing, to be cleared
// by the `start` or `abandon` that follows.
bool DocumentPass::takeRetry(bool blocked)
{
    const bool readable = std::ranges::any_of(retrySources, [&](const auto& id) { return sampleAccessEnabled(id); });
    if (changeValue() == identityAtPass || !readable || outstanding > 0 || blocked)
        return false;
    log::trace(retryTrace, {instance(), std::ssize(retrySources), static_cast<std::int64_t>(changeValue())});
    ++retryPasses;
    return true;
}

} // namespace bt6::ara
