/*
 * Lends the map session a source of finishing work whose callbacks lead back here: one lists a
 * lane's stretches with their fingerprints, the other runs a task on such a stretch as a reader
 * job. Nothing is remembered between the two; each call collects the regions and plans the
 * document afresh, so a task fits only while the plan still holds its exact stretch. When the job
 * ends the plan is asked once more, and the session gets either the lane's result or one that
 * holds just the window.
 */
#include "ara/analysis/AraTasks.h"

#include "ara/analysis/AraAnalysis.h"
#include "ara/analysis/ReaderJob.h"
#include "ara/instance/InstanceBinding.h"
#include "map/finish/WindowFinishing.h"

namespace bt6::ara {

// The callbacks capture this, so the source must not be used after this object is gone. The lane's
// input is taken once, here, and not again for each task.
std::shared_ptr<const map::finish::Fsa6> AraTasks::makeFinishSource(int lane)
{
    auto* owner = binding.port();
    if (owner == nullptr || binding.document() == nullptr || !core::isLane(lane))
        return nullptr;
    return std::make_shared<map::finish::Fsa6>(
        map::finish::Fsa6{.kind = map::finish::SourceKind::HostAudio,
                          .delegatedPlanner = [this, lane](auto& windows) { return listLaneRanges(lane, windows); },
                          .preparedInput = owner->laneAnalysisInput(lane),
                          .taskSink = [this](map::AnalysisTask task) { return runTask(std::move(task)); }});
}

// Without a port or a document the list is left as it came, and the answer is still true. The
// fingerprint written as the third value is what runTask later compares with the task's key.
bool AraTasks::listLaneRanges(int lane, std::vector<map::finish::FinishWindow>& out)
{
    auto* owner = binding.port();
    if (owner == nullptr || binding.document() == nullptr)
        return true;
    const auto collected = analysis.collectRegions();
    const auto plan = planDocumentAnalysis(collected.spans, owner->map().store.trackCoverage.laneEnabled);
    const double rate = owner->sampleRate();
    for (const auto& entry : plan.entries)
        if (entry.lane == lane && entrySource(collected, entry.sourceIndex) != nullptr &&
            entry.timelineStart < entry.timelineEnd)
            out.push_back({entry.timelineStart, entry.timelineEnd,
                           planEntryFingerprint(entry, collected, binding.document(), rate)});
    return true;
}

// Builds the identity of every planned entry anew and compares it whole, so a difference in any
// compared part makes the job count as no longer planned. Curve jobs are checked here too, before
// their results are taken in.
bool AraTasks::jobStillPlanned(const JobSourceInfo& info) const
{
    auto* owner = binding.port();
    auto* controller = binding.document();
    if (owner == nullptr || controller == nullptr || !binding.isBound() || !owner->map().store.prepared ||
        binding.inputModeCode() == InputModeCode::Kit)
        return false;
    if (info.source == nullptr || info.sampleCount <= 0 || info.sourceRate <= 0.0 || info.sessionRate <= 0.0)
        return false;
    const auto collected = analysis.collectRegions();
    const auto plan = planDocumentAnalysis(collected.spans, owner->map().store.trackCoverage.laneEnabled);
    const double rate = owner->sampleRate();
    return std::ranges::any_of(plan.entries, [&](const PlanEntry& entry) {
        const auto* source = entrySource(collected, entry.sourceIndex);
        return source != nullptr && makeJobSourceInfo(entry, source, controller, rate) == info;
    });
}

// A refusal returns before anything is queued and leaves the task's completion uncalled, so the
// caller has to act on false.
bool AraTasks::runTask(map::AnalysisTask task)
{
    auto* owner = binding.port();
    auto* controller = binding.document();
    auto* runner = analysis.jobRunner();
    if (owner == nullptr || controller == nullptr || runner == nullptr || !owner->map().store.prepared)
        return false;

    const auto collected = analysis.collectRegions();
    const auto plan = planDocumentAnalysis(collected.spans, owner->map().store.trackCoverage.laneEnabled);
    const double rate = owner->sampleRate();
    // Bounds and fingerprint must match exactly. If a stretch was listed as 1000 to 5000 and its
    // region now ends at 4000, no entry matches and the task is refused.
    const auto match = std::ranges::find_if(plan.entries, [&](const PlanEntry& entry) {
        return entry.lane == task.lane && entry.timelineStart == task.window.start &&
               entry.timelineEnd == task.window.end && entrySource(collected, entry.sourceIndex) != nullptr &&
               planEntryFingerprint(entry, collected, controller, rate) == task.window.key;
    });
    if (match == plan.entries.end())
        return false;

    const PlanEntry& entry = *match;
    const AudioSource* source = entrySource(collected, entry.sourceIndex);
    ReaderJob::Request request;
    request.entry = entry;
    request.sessionRate = rate;
    request.input = task.input;
    request.cancel = task.cancel;
    request.timer = task.timer;
    // The id is captured by value because the callback runs later, during the job. The job itself
    // reports when it reads, which is why it is queued below without asking the runner to publish
    // the source.
    if (binding.hostProfile().isSteinberg())
        // The host's playback leaves the source alone while the task reads it.
        request.onReading = [controller, id = source->id](bool reading) {
            controller->exchangeExcludedSource(reading ? id : noObject);
        };
    auto job = std::make_unique<ReaderJob>();
    if (!job->prepareWithLead(source, request, entrySource(collected, entry.leadSourceIndex)))
        return false;

    ++started;
    Completion completion{makeJobSourceInfo(entry, source, controller, rate), task.window, task.lane,
                          std::move(task.completion)};
    // Queued at the front, so clearPending neither drops the job nor makes its result stale; the
    // session's completion would otherwise stay unanswered.
    runner->enqueue(
        std::move(job),
        [this, completion = std::move(completion)](AraAnalysisJob6::Result result) {
            complete(completion, std::move(result));
        },
        true, false);
    return true;
}

void AraTasks::complete(const Completion& completion, AraAnalysisJob6::Result result)
{
    if (result.gaveWayToPlayback)
        analysis.noteIdleRefineWanted();
    // The document may have changed while the job ran. A result that is incomplete or no longer
    // planned is replaced by one made from the window alone, so that the completion is still
    // called.
    auto finished =
        result.completed && jobStillPlanned(completion.source)
            ? map::finish::resultFromLane(result.lane, result.windowRing.get(), completion.lane, completion.window)
            : map::finish::Fst6{completion.window};
    if (completion.onDone)
        completion.onDone(std::make_shared<map::finish::Fst6>(std::move(finished)));
}

} // namespace bt6::ara
