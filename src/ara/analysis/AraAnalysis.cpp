/*
 * Turns changes in the host's ARA document into analysis of the track map. advanceDocumentState
 * gathers the facts of the moment and gives them to document.step together with this object, whose
 * methods answer questions about the map and act on it. Requests for new analysis meet in
 * runDocumentPass, which collects the regions, plans, tidies the map when the pass is fresh, and
 * then starts the pass or, in Kit mode, puts it off. The binding supplies the port and the
 * document, and a pass needs both of them as well as a job runner.
 */
#include "ara/analysis/AraAnalysis.h"

#include "ara/analysis/DocumentSignature.h"
#include "ara/analysis/EditEventSummary.h"
#include "ara/instance/InstanceBinding.h"
#include "ara/read/HostReaders.h"
#include "core/log/Log.h"
#include "engine/DrumEngine.h"
#include "engine/audition/OriginalAuditionCache.h"

#include <cmath>

namespace bt6::ara {

namespace {

enum TraceCode : std::uint16_t {
    restoredMapAdoptedTrace = 0x0407,
    restoredMapRefusedTrace = 0x0408,
    freshPassTrace = 0x0409,
    noRelevantRegionTrace = 0x040A,
    kitDeferralTrace = 0x040C,
    laneRerunTrace = 0x040F,
    redetectRefusedTrace = 0x0410,
    redetectWithoutRegionTrace = 0x0411,
    redetectTrace = 0x0412,
    analysisDroppedTrace = 0x041B,
    requeuedTrace = 0x042F,
    editsFollowedTrace = 0x0430,
    settledReplanTrace = 0x0432,
    signatureAdoptedTrace = 0x0433,
};

// Idle refinement waits until the last render read is more than this many milliseconds old.
constexpr double hostQuietMs = 250.0;
// Multiplied by the map's decimation, this gives the tolerance of restoredMapFits: a decimation of
// 4 allows 4 * 256 = 1024.
constexpr std::int64_t marginStepsPerFactor = 256;

/// How many playback regions the editor renderer knows, its own and those of its sequences, each once.
std::int64_t editorRegionCount(const EditorRenderer* renderer)
{
    if (renderer == nullptr)
        return 0;
    std::vector<const PlaybackRegion*> seen;
    const auto note = [&](const PlaybackRegion* region) {
        // A region can be listed by the renderer itself and again by one of its sequences;
        // comparing pointers counts it once.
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
    // The body runs before any member is destroyed, so the jobs end while the rest of this object
    // still exists.
    stopJobs();
}

void AraAnalysis::ensureJobRunner()
{
    // An existing runner is kept. Without a document none is made, and runDocumentPass then
    // returns at once.
    if (!runner && binding.document() != nullptr)
        runner = std::make_unique<AraJobRunner>(*binding.document());
}

void AraAnalysis::publishAwaited(bool analysing) noexcept
{
    auto* owner = binding.port();
    const bool measuring = owner && owner->map().plans.measuring.laneJobRunning();
    // A lane job that is still measuring keeps the result awaited even when the pass has no jobs
    // outstanding.
    awaited.store(analysing && (pass.outstandingJobs() > 0 || measuring));
    analysesTrack.store(analysing);
}

void AraAnalysis::notePollStart(int documentEdits) noexcept
{
    // The older count is published before the new one replaces it, so editsTakenIn trails by one
    // poll: after calls with 3 and then 5 it holds 3, the edits that an earlier poll has already
    // had its chance to handle.
    editsTakenIn.store(editsSeen);
    editsSeen = documentEdits;
}

void AraAnalysis::stopJobs()
{
    // Waiting jobs are dropped before the runner is destroyed. Afterwards the pointer is null, so
    // passes are refused until ensureJobRunner makes another.
    if (runner)
        runner->clearPending();
    runner.reset();
}

std::int64_t AraAnalysis::instance() const
{
    auto* owner = binding.port();
    return static_cast<std::int64_t>(owner ? owner->instanceNumber() : 0);
}

RegionFilter AraAnalysis::coveredRegions() const
{
    // The filter asks the binding at each call, so it follows later changes of coverage. It holds
    // a pointer to this object and must not outlive it.
    return [this](const PlaybackRegion& region) { return binding.coversRegion(&region); };
}

bool AraAnalysis::filtersSources() const
{
    return !binding.coveredTracks().empty() || binding.inRegionMode();
}

CollectedRegions AraAnalysis::collectRegions() const
{
    // Port and document are dereferenced unchecked, here and in the helpers that call this, so
    // both must be bound beforehand.
    auto& port = *binding.port();
    return collectRegionSpans(binding.document()->document(), port.sampleRate(), coveredRegions());
}

std::uint64_t AraAnalysis::documentSignature() const
{
    const auto* controller = binding.document();
    if (controller == nullptr)
        return 0;
    // Besides the document, the edit event count and the coverage filter go into the signature.
    // The 0 above stands for no document.
    return ara::documentSignature(controller->document(), controller->editEventCount(), filtersSources(),
                                  coveredRegions());
}

void AraAnalysis::advanceDocumentState(bool editEventsCounted)
{
    auto* owner = binding.port();
    if (owner == nullptr || binding.document() == nullptr)
        return;
    // The facts are read once, before the step, so its decisions rest on a single picture of the
    // document, the mode and the host's playback.
    const DocumentFacts facts{.signature = documentSignature(),
                              .editEventsCounted = editEventsCounted,
                              .relevantRegion = binding.hasRelevantRegion(),
                              .mapFromHost = binding.mapRestoredFromHost() || binding.mapWasImported(),
                              .restoredMapMustFit = binding.inRegionMode() || binding.adoptedRecordFlag(),
                              .hostPlaying = owner->engine().hostPlaying(),
                              .kitMode = binding.inputModeCode() == InputModeCode::Kit};
    document.step(facts, *this);
}

void AraAnalysis::followChangedSources()
{
    auto* controller = binding.document();
    const auto covers = coveredRegions();
    const auto changed =
        changedSources.takeChanged(controller->document(), controller->sourceChanges(), filtersSources(), covers);
    if (changed.empty())
        return;
    // Live results are reset and the map's results for the changed sources invalidated before the
    // pass starts, so that it does not build on what was found in the old audio.
    resetLiveAnalysis();
    auto& port = *binding.port();
    ChangedSourceWatch::invalidate(port.map(), changed, port.sampleRate(), covers, instance());
    runDocumentPass(false, {}, false);
}

bool AraAnalysis::summariseEditEvents()
{
    auto* controller = binding.document();
    const auto events = controller->takeEditEvents();
    return ara::summariseEditEvents(events, instance(), controller->editEventCount(),
                                    !controller->document().sources.empty());
}

void AraAnalysis::retryUnreadableSources()
{
    if (!pass.retryIsPending() || !binding.hasRelevantRegion())
        return;
    // Kit mode and an owed fresh pass both hold the retry back. takeRetry is still called and told
    // so, which leaves the fate of the pending retry to the pass.
    const bool blocked = binding.inputModeCode() == InputModeCode::Kit || document.freshPassOwed;
    if (pass.takeRetry(blocked))
        runDocumentPass(false, {}, false);
}

void AraAnalysis::refineWhenIdle()
{
    auto& port = *binding.port();
    // An early return leaves the flag set, so a later call tries again: a read 100 ms ago puts
    // refinement off, one 300 ms ago does not. Once it starts, the flag is cleared and it runs
    // once per request.
    if (!idleRefinePending || port.engine().hostPlaying() ||
        juce::Time::getMillisecondCounterHiRes() - lastRenderReadMs().load() <= hostQuietMs)
        return;
    idleRefinePending = false;
    port.map().finishing.startLanePasses();
}

void AraAnalysis::runDocumentPass(bool fresh, AraPassReason reason, bool settle)
{
    auto* owner = binding.port();
    if (!runner || owner == nullptr || binding.document() == nullptr)
        return;
    auto& session = owner->map();

    const auto collected = collectRegions();
    const auto laneFlags = session.store.trackCoverage.laneEnabled;
    const auto mode = binding.inputModeCode();
    const bool deferNow = mode == InputModeCode::Kit;
    // beginPass may change what was asked for, so its answers replace the arguments: a caller that
    // passes false for fresh can still get a fresh pass.
    const auto begun = document.beginPass(fresh, reason, settle, deferNow);
    fresh = begun.fresh;
    reason = begun.reason;
    settle = begun.settle;
    const auto plan = planDocumentAnalysis(collected.spans, laneFlags);

    if (fresh) {
        // Moved audio is carried over before pruning. In the other order, hits still at their old
        // position could be removed as lying outside the document before they had followed their
        // region.
        carryOverMovedAudio(collected, settle);
        const auto report = pruneOutsideDocument(session, plan, session.store.trackMap.passOption + 1);
        log::trace(freshPassTrace,
                   {instance(), reason.kind, reason.previous, reason.current, std::ssize(collected.sources),
                    std::ssize(collected.spans), editorRegionCount(binding.editorRenderer()), plan.extent,
                    report.hitsRemoved, report.editsDetached, report.rangesCleared, report.extent});
        refreshRegionSignatures(settle);
        // Kit mode returns below without starting the pass, so a map that has lost ranges is
        // rebuilt here.
        if (report.rangesCleared > 0 && deferNow)
            session.rebuildMap();
    }

    // Putting off still marks a document pass as running and stores the track map block, but
    // pass.start is not reached.
    if (deferNow) {
        pass.putOff();
        session.store.documentPassRunning = true;
        binding.storeTrackMapBlock(false);
        log::trace(kitDeferralTrace, {instance()});
        return;
    }
    pass.start(collected, plan, fresh, mode);
}

void AraAnalysis::rerunLaneAfterSettingsChange(int lane)
{
    auto* owner = binding.port();
    if (!runner || owner == nullptr || binding.document() == nullptr || !core::isLane(lane))
        return;
    auto& coverage = owner->map().store.trackCoverage;
    // A negative timeline length counts as 0, which makes the stale range empty. The lane is
    // marked before the pass is asked for, so that the pass finds it stale.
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
    // This pass does not come through document.step, so the signature and the bound state are
    // recorded here, before it begins.
    document.analysed = documentSignature();
    document.bound = true;
    runDocumentPass(true, {AraPassReason::Redetect, 0, 0}, false);
    return true;
}

void AraAnalysis::carryOverMovedAudio(const CollectedRegions& collected, bool keep)
{
    auto& port = *binding.port();
    // regionsMoved builds its positions with the same regionIds, so the positions it compares and
    // those applied here identify regions alike.
    auto positions = buildSourcePositionMap(collected, port.sampleRate(), regionIds);
    const auto stats = port.map().layout.applyDocumentPass(std::move(positions), keep);
    if (stats.kitChanges > 0)
        port.map().rebuildMap();
    if (stats.bound != 0 || stats.moved != 0 || stats.lost != 0 || stats.reattached != 0)
        log::trace(editsFollowedTrace,
                   {instance(), static_cast<std::int64_t>(stats.moved), static_cast<std::int64_t>(stats.lost),
                    static_cast<std::int64_t>(stats.reattached), static_cast<std::int64_t>(stats.bound)});
}

void AraAnalysis::refreshRegionSignatures(bool keep)
{
    auto& session = binding.port()->map();
    const auto collected = collectRegions();
    std::vector<std::uint64_t> fingerprints;
    // Each span gets one entry, 0 where it has no region, so that fingerprints and spans keep
    // matching indices.
    for (std::size_t i = 0; i < collected.spans.size(); ++i)
        fingerprints.push_back(
            collected.regions[i] ? regionFingerprint(*collected.regions[i], collected.spans[i].unstretched) : 0);
    const auto changed = session.kitPasses.applyHostSpans(regionSignatureSegments(collected.spans, fingerprints), keep);
    // The trace below reads the first and last range, so there must be at least one.
    if (changed.empty())
        return;
    std::int64_t total = 0;
    // Gaps are not counted: ranges 100 to 300 and 500 to 600 give a total of 300, while the trace
    // shows 100 and 600 as the outer ends.
    for (const auto range : changed)
        total += range.length();
    log::trace(requeuedTrace, {instance(), std::ssize(changed.ranges()), total, changed.ranges().front().start,
                               changed.ranges().back().end});
}

bool AraAnalysis::laneComplete()
{
    auto& port = *binding.port();
    return port.map().store.trackCoverage.isLaneComplete(port.currentLane());
}

bool AraAnalysis::coverageComplete()
{
    return binding.port()->map().store.trackCoverage.isComplete();
}

bool AraAnalysis::restoredMapFits()
{
    const auto collected = collectRegions();
    const auto& store = binding.port()->map().store;
    // A decimation below 1 counts as 1, so the margin is at least 256.
    const std::int64_t margin = std::max(1, store.decimation) * marginStepsPerFactor;
    const auto near = [&](std::int64_t position) {
        return std::ranges::any_of(collected.spans, [&](const RegionSpan& span) {
            // With a margin of 1024, a span from 10000 to 20000 accepts positions from 8976 up to
            // 21023; 21024 is already too far.
            return position >= span.start - margin && position < span.end + margin;
        });
    };
    // Lanes that are not enabled have no say. In the others, a single hit far from every span
    // refuses the whole map.
    for (int lane = 0; lane < core::laneCount; ++lane)
        if (store.trackMap.isEnabled(lane))
            for (const auto& hit : store.trackMap.hitsIn(lane))
                if (!near(hit.position))
                    return false;
    const std::int64_t regionsEnd = regionsExtent(collected.spans), length = store.trackMap.timelineLength;
    // Both lengths must be at least 1 and differ by no more than the margin: with 1024, regions
    // ending at 50000 fit a map of 51024 but not one of 51025.
    return regionsEnd >= 1 && length >= 1 && std::abs(length - regionsEnd) <= margin;
}

bool AraAnalysis::regionsMoved(bool afterFreshPass)
{
    const auto positions = buildSourcePositionMap(collectRegions(), binding.port()->sampleRate(), regionIds);
    return binding.port()->map().layout.needsDocumentPass(positions, afterFreshPass);
}

void AraAnalysis::dropAnalysis()
{
    auto* owner = binding.port();
    auto& session = owner->map();
    resetLiveAnalysis();

    // The clean-up steps of a fresh pass run here with no positions and an empty plan, so nothing
    // in the map counts as belonging to the document.
    carryOverMovedAudio({}, false);
    const auto report = pruneOutsideDocument(session, {}, session.store.trackMap.passOption + 1);
    refreshRegionSignatures(false);
    pass.abandon();

    // The length is set to 0 before the rebuild, and the block is stored last, so that it holds
    // the emptied map.
    session.setTimelineLength(0);
    session.rebuildMap();
    session.syncFromProcessor();
    owner->refreshLatency();
    const bool stored = binding.storeTrackMapBlock(false);
    log::trace(analysisDroppedTrace, {instance(), static_cast<std::int64_t>(document.analysed), report.hitsRemoved,
                                      report.editsDetached, report.rangesCleared, report.extent, stored});
}

void AraAnalysis::resetLiveAnalysis()
{
    auto& port = *binding.port();
    // The lock is held to the end of the method, so code that takes the same lock cannot run
    // between these steps and meet half-reset state.
    const juce::ScopedLock audio(port.callbackLock());
    port.engine().captureFeed().clearLaneMarks();
    port.map().ingestLiveHits();
    port.auditionCache().invalidate();
    port.map().store.spectrumWorker.invalidate();
}

void AraAnalysis::keepUncoveredRanges()
{
    auto& session = binding.port()->map();
    // The plan is made just for its uncovered ranges; no pass starts here.
    const auto plan = planDocumentAnalysis(collectRegions().spans, session.store.trackCoverage.laneEnabled);
    session.layout.setDocumentSpans(map::RangeSet(plan.uncoveredRanges));
}

void AraAnalysis::forgetOnsets()
{
    // Every lane is cleared, enabled or not.
    for (auto& lane : binding.port()->map().store.trackMap.lanes)
        lane.onsetMemory.clear();
}

void AraAnalysis::markPlaybackSeen()
{
    binding.port()->map().store.playbackSeen = true;
}

void AraAnalysis::noteIdle()
{
    log::trace(noRelevantRegionTrace, {instance()});
}

void AraAnalysis::noteRestoredMapKept(std::uint64_t signature)
{
    // The cast keeps the bits, so a signature with its top bit set appears as a negative number in
    // the trace.
    log::trace(restoredMapAdoptedTrace, {instance(), static_cast<std::int64_t>(signature),
                                         binding.mapRestoredFromHost(), binding.mapWasImported()});
}

void AraAnalysis::noteRestoredMapRefused(bool bound, bool wanted, bool fits)
{
    log::trace(restoredMapRefusedTrace, {instance(), bound, wanted, fits});
}

void AraAnalysis::noteSettledReplan(std::uint64_t signature)
{
    // The regions are collected anew for the trace, so it shows how many spans there are at this
    // moment.
    log::trace(settledReplanTrace,
               {instance(), static_cast<std::int64_t>(signature), std::ssize(collectRegions().spans)});
}

void AraAnalysis::noteSignatureAdopted(std::uint64_t signature)
{
    log::trace(signatureAdoptedTrace,
               {instance(), static_cast<std::int64_t>(signature), std::ssize(collectRegions().spans)});
}

} // namespace bt6::ara
