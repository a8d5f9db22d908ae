#include "ara/analysis/AraAnalysis.h"

#include "ara/analysis/ReaderJob.h"
#include "ara/instance/InstanceBinding.h"
#include "core/Clock.h"
#include "core/log/Log.h"
#include "engine/DrumEngine.h"
#include "engine/audition/OriginalAuditionCache.h"

#include <cmath>

namespace bt6::ara {

namespace {

enum TraceCode : std::uint16_t {
    freshPassTrace = 0x0409,
    kitDeferralTrace = 0x040C,
    passStartedTrace = 0x040D,
    coverageResetTrace = 0x040E,
    laneRerunTrace = 0x040F,
    redetectRefusedTrace = 0x0410,
    redetectWithoutRegionTrace = 0x0411,
    redetectTrace = 0x0412,
    passFinishedTrace = 0x0415,
    jobAppliedTrace = 0x041C,
    jobFailedTrace = 0x041D,
    resultDroppedTrace = 0x0431,
};

constexpr std::int64_t jobWindowBudgetBytes = 67'108'864;

constexpr auto nowMs = core::monotonicMillis;


/// How many playback regions the editor renderer knows, its own and those of its sequences, each once.
std::int64_t editorRegionCount(const EditorRenderer* renderer)
{
    if (renderer == nullptr)
        return 0;
    std::vector<const PlaybackRegion*> seen;
    const auto note = [&](const PlaybackRegion* region) {
        if (region && std::ranges::find(seen, region) == seen.end())
            seen.push_back(region);
    };
    for (const auto* region : renderer->playbackRegions())
        note(region);
    for (const auto* sequence : renderer->regionSequences())
        for (const auto* region : sequence->regions)
            note(region);
    return std::ssize(seen);
}

} // namespace

AraAnalysis::AraAnalysis(InstanceBinding& instanceBinding) : binding(instanceBinding) {}

AraAnalysis::~AraAnalysis()
{
    stopJobs();
}

void AraAnalysis::ensureJobRunner()
{
    if (!runner && binding.document() != nullptr)
        runner = std::make_unique<AraJobRunner>(*binding.document());
}

void AraAnalysis::publishAwaited(bool analysing) noexcept
{
    auto* owner = binding.port();
    const bool measuring = owner && owner->map().plans.measuring.laneJobRunning();
    awaited.store(analysing && (outstanding > 0 || measuring));
}

void AraAnalysis::stopJobs()
{
    if (runner)
        runner->clearPending();
    runner.reset();
}

std::int64_t AraAnalysis::instance() const
{
    auto* owner = binding.port();
    return static_cast<std::int64_t>(owner ? owner->instanceNumber() : 0);
}

std::uint64_t AraAnalysis::changeValue() const
{
    auto* controller = binding.document();
    return controller ? controller->sourceChanges().sampleAccessEnableCount() : 0;
}

CollectedRegions AraAnalysis::collectRegions() const
{
    auto& port = *binding.port();
    return collectRegionSpans(binding.document()->document(), port.sampleRate(),
                              [this](const PlaybackRegion& region) { return binding.coversRegion(&region); });
}

bool AraAnalysis::sampleAccessEnabled(const std::string& persistentId) const
{
    for (const auto& source : binding.document()->document().sources)
        if (source->persistentId == persistentId)
            return source->sampleAccessEnabled;
    return false;
}

void AraAnalysis::resetLiveAnalysis()
{
    auto& port = *binding.port();
    const juce::ScopedLock audio(port.callbackLock());
    port.engine().captureFeed().clearLaneMarks();
    port.map().ingestLiveHits();
    port.auditionCache().invalidate();
    port.map().store.spectrumWorker.invalidate();
}

void AraAnalysis::giveBackRequests()
{
    auto& session = binding.port()->map();
    for (const auto& each : pending)
        if (each.queued)
            map::unqueueLaneRange(session, each.request);
    pending.clear();
}

void AraAnalysis::runDocumentPass(bool fresh, AraPassReason reason, bool settle)
{
    auto* owner = binding.port();
    if (!runner || owner == nullptr || binding.document() == nullptr)
        return;
    auto& port = *owner;
    auto& session = port.map();

    const auto collected = collectRegions();
    const auto laneFlags = session.store.trackCoverage.laneEnabled;
    const auto mode = binding.inputModeCode();
    const bool deferNow = mode == InputModeCode::Kit;
    const auto pass = document.beginPass(fresh, reason, settle, deferNow);
    fresh = pass.fresh;
    reason = pass.reason;
    settle = pass.settle;
    const auto plan = planDocumentAnalysis(collected.spans, laneFlags);

    if (fresh) {
        carryOverMovedAudio(collected, settle);
        const auto report = pruneOutsideDocument(session, plan, session.store.trackMap.passOption + 1);
        log::trace(freshPassTrace,
                   {instance(), reason.kind, reason.previous, reason.current, std::ssize(collected.sources),
                    std::ssize(collected.spans), editorRegionCount(binding.editorRenderer()), plan.extent,
                    report.hitsRemoved, report.editsDetached, report.rangesCleared, report.extent});
        refreshRegionSignatures(settle);
        if (report.rangesCleared > 0 && deferNow)
            session.rebuildMap();
    }

    if (deferNow) {
        if (outstanding > 0)
            dropRunningResults = true;
        session.store.documentPassRunning = true;
        binding.storeTrackMapBlock(false);
        log::trace(kitDeferralTrace, {instance()});
        return;
    }

    session.store.documentPassRunning = false;
    giveBackRequests();
    runner->clearPending();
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
    if (plan.extent <= 0) {
        session.rebuildMap();
        session.syncFromProcessor();
        owner->refreshLatency();
        return;
    }

    passTag = session.store.trackMap.passOption + 1;
    uncoveredRanges = plan.uncoveredRanges;
    queueJobs(collected, plan);
    if (outstanding == 0)
        finishDocumentPass();
}

void AraAnalysis::queueJobs(const CollectedRegions& collected, const DocumentPlan& plan)
{
    auto* owner = binding.port();
    auto& port = *owner;
    const double sessionRate = port.sampleRate();
    const auto sourceAt = [&](std::int32_t index) -> const AudioSource* {
        return index >= 0 && index < std::ssize(collected.sources) ? collected.sources[index] : nullptr;
    };

    for (const PlanEntry& entry : plan.entries) {
        const AudioSource* source = sourceAt(entry.sourceIndex);
        ReaderJob::Request request;
        request.entry = entry;
        request.sessionRate = sessionRate;
        request.inputMode = binding.inputModeCode();
        request.input = owner->laneAnalysisInput(entry.lane);
        request.input.collectTails = true;
        request.input.capturePeaks = true;
        request.curveBudgetBytes = jobWindowBudgetBytes;
        request.timer = std::make_shared<map::finish::Fwk6>();

        auto job = std::make_unique<ReaderJob>();
        if (!job->prepareWithLead(source, request, sourceAt(entry.leadSourceIndex)))
            continue;

        const auto index = pending.size();
        const map::Range range{entry.timelineStart, entry.timelineEnd};
        const bool queued = core::isLane(entry.lane) && !range.empty();
        pending.push_back({queued ? map::queueLaneRange(port.map(), entry.lane, range)
                                  : map::LaneRangeRequest{entry.lane, range, {}},
                           queued});
        ++outstanding;

        const auto info = makeJobSourceInfo(entry, source, binding.document(), sessionRate);
        runner->enqueue(
            std::move(job),
            [this, passSerial = serial, index, info](AraAnalysisJob6::Result result) {
                onDocumentJobDone(passSerial, index, info, std::move(result));
            },
            false, true);
    }
}

void AraAnalysis::onDocumentJobDone(std::int64_t passSerial, std::size_t index, const JobSourceInfo& source,
                                    AraAnalysisJob6::Result result)
{
    if (passSerial != serial || index >= pending.size())
        return;
    auto* owner = binding.port();
    auto& session = owner->map();
    PendingRequest& each = pending[index];
    const bool wasQueued = std::exchange(each.queued, false);
    const auto& request = each.request;
    --outstanding;

    if (dropRunningResults) {
        if (wasQueued)
            map::unqueueLaneRange(session, request);
        log::trace(resultDroppedTrace,
                   {instance(), request.lane, request.range.start, request.range.end, result.completed});
    } else if (result.completed) {
        curvePoll.keepJobWindows(source, result.lane);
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
        if (result.status == JobStatus::HostReadFailed &&
            (!sampleAccessEnabled(source.persistentId) || changeValue() != identityAtPass)) {
            retryPending = true;
            if (std::ranges::find(retrySources, source.persistentId) == retrySources.end())
                retrySources.push_back(source.persistentId);
        }
    }
    if (outstanding == 0)
        finishDocumentPass();
}

void AraAnalysis::finishDocumentPass()
{
    if (std::exchange(dropRunningResults, false))
        return;
    auto* owner = binding.port();
    auto& session = owner->map();
    map::settleUncoveredRanges(session, uncoveredRanges, passTag);
    map::stampAndReanchor(session, passTag);
    session.rebuildMap();
    session.syncFromProcessor();
    owner->refreshLatency();
    binding.storeTrackMapBlock(false);
    session.finishing.startLanePasses();
    ++finishedPasses;
    const bool complete = session.store.trackCoverage.isComplete();
    log::trace(passFinishedTrace, {instance(), passTag, complete, binding.document() != nullptr && complete, jobSeconds,
                                   (nowMs() - passStartMs) * 0.001});
}

void AraAnalysis::rerunLaneAfterSettingsChange(int lane)
{
    auto* owner = binding.port();
    if (!runner || owner == nullptr || binding.document() == nullptr || !core::isLane(lane))
        return;
    auto& coverage = owner->map().store.trackCoverage;
    const auto length = std::max<std::int64_t>(coverage.timelineLength, 0);
    const auto stale = coverage.markStale(lane, {0, length});
    log::trace(laneRerunTrace, {instance(), lane, std::ssize(stale.ranges())});
    runDocumentPass(false, {}, false);
}

bool AraAnalysis::redetectDocument()
{
    if (!runner || binding.port() == nullptr || binding.document() == nullptr) {
        log::trace(redetectRefusedTrace, {instance()});
        return false;
    }
    if (!binding.hasRelevantRegion()) {
        log::trace(redetectWithoutRegionTrace, {instance(), document.bound});
        return false;
    }
    resetLiveAnalysis();
    const auto mode = binding.inputModeCode();
    log::trace(redetectTrace, {instance(), mode == InputModeCode::Kit ? 2 : mode == InputModeCode::Drum ? 1 : 0});
    document.analysed = documentSignature();
    document.bound = true;
    runDocumentPass(true, {AraPassReason::Redetect, 0, 0}, false);
    return true;
}

} // namespace bt6::ara
