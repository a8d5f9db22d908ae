#include "map/capture/LiveCapture.h"

#include "engine/capture/BlockFingerprint.h"
#include "map/capture/Mismatches.h"
#include "map/hits/FeatureEvents.h"

#include <utility>

namespace bt6::map {
namespace {

using engine::HitOrigin;

constexpr std::uint16_t traceDuplicates = 0x0305;
constexpr std::uint16_t traceAttachedCaptures = 0x0322;
constexpr std::uint16_t traceKitRepeats = 0x0344;

CapturedCandidate candidateOf(const engine::CaptureJob& job) noexcept
{
    return {.position = job.position,
            .strength = job.level,
            .velocity = job.velocity,
            .altVelocity = job.onsetRms,
            .onsetIndex = job.onsetIndex,
            .hasCapture = job.windowQueued,
            .secondary = job.secondary,
            .skip = job.suppressed,
            .passFlag = job.flagged,
            .clearOfRing = job.clearOfRing,
            .run = job.run};
}

/// The first measurement stands. `holder` may be null.
bool giveOpenness(auto* holder, float value) noexcept
{
    if (holder == nullptr || holder->openness >= 0.0f)
        return false;
    holder->openness = value;
    return true;
}

/// The lane took the hit back for its stroke found again, so the track map keeps what the lane played.
bool takeBack(std::vector<CapturedCandidate>& candidates, std::int64_t position) noexcept
{
    const auto newest = std::ranges::find(candidates.rbegin(), candidates.rend(), position, &CapturedCandidate::position);
    if (newest == candidates.rend())
        return false;
    newest->takenBack = true;
    return true;
}

} // namespace

void LiveCapture::ingestLiveHits()
{
    auto& rings = port.captureRings();
    drainSnippets();
    drainContexts();

    // A stamp is made of the columns around it, and a hit refers to its window: each needs the other to be in first.
    if (drainFeatureEvents(rings, store.trackFeatures, store.kitFeatures, &store.kit.rejectedFeatureEvents) > 0)
        ++store.liveGeneration;
    rings.onsets.drain([this](const auto& peak) { stamps.recordLiveStamp(peak); });
    rings.windows.drain([this](const auto& window) { takeWindow(window); });

    OpennessSamples openness;
    for (int lane = 0; lane < core::laneCount; ++lane)
        port.hitEvents(lane).drain([&](const auto& event) { handleLaneEvent(lane, event, openness); });
    const bool kitChanged = drainConfirmations();
    kit.settleHeardOpenness();
    applyOpenness(openness);
    port.opennessResults().drain([this](const auto& result) { applyAddedOpenness(result); });
    if (kitChanged && !store.kitMap.edits.empty())
        store.reanchorEdits(MapKind::Kit);
    port.suppressionMarks().drain([this](const auto& mark) { applySuppression(mark); });
    for (int lane = 0; lane < core::laneCount; ++lane)
        kit.rebuildArchiveIndex(lane, port.instrumentId(lane));

    if (!store.checksHeardAudio) {
        rings.fingerprints.clear();
        rings.mismatches.clear();
    }
    // Audio found to be other than the analysed track goes stale first, so that what was heard of it there is
    // captured in its place: its signatures, and the stretches that the lanes heard.
    rings.mismatches.drain([this](const auto& mismatch) { markHeardOtherwise(mismatch); });
    rings.fingerprints.drain([this](const auto& signature) { takeSignatureBlock(signature); });
    rings.spans.drain([this](const auto& span) { takeHeardSpan(span); });
}

void LiveCapture::drainSnippets()
{
    const auto rate = static_cast<int>(port.captureConfig().analysisRate());
    port.captureRings().snippets.drain([&](const engine::HitSnippet& snippet) {
        store.spectrumCache.insert({.lane = snippet.lane,
                                    .position = snippet.position,
                                    .map = snippet.rangeMode ? MapKind::Kit : MapKind::Track,
                                    .infoA = rate,
                                    .values = snippet.samples});
    });
}

void LiveCapture::drainContexts()
{
    const int rate = port.captureConfig().sampleRate;
    port.captureRings().contexts.drain([&](const engine::HitContext& context) {
        const HitSpectrumKey key{context.lane, MapKind::Track, context.hitPosition, context.onsetPosition, rate};
        store.spectrumWorker.request({key, context.onsetOffset, context.samples});
    });
}

void LiveCapture::takeWindow(const engine::CapturedWindow& window)
{
    if (!core::isLane(window.lane))
        return;
    const auto serial = store.captureRing.push(window.lane, window.position, window.samples);
    if (window.rangeMode)
        return kit.offerWindow(window.lane, window.position, serial, window.incomplete);

    commit.noteWindow(window.lane, window.position, serial);
    if (!window.incomplete && store.refiner.attachCapture(window.lane, window.position, serial)) {
        ++attachedCaptures[window.lane];
        store.requests.rebuildRequested = true;
    }
}

void LiveCapture::handleLaneEvent(int lane, const engine::LaneHitEvent& event, OpennessSamples& samples)
{
    const bool fromMap = event.origin == HitOrigin::PreMapped || event.origin == HitOrigin::Map;
    if (fromMap && event.opennessValue >= 0.0f && event.opennessPosition >= 0)
        samples.ofPlannedHits.push_back({lane, event.opennessPosition, event.opennessValue});

    // A hi-hat stroke whose own openness could not be rated played, and reported, the openness in force: the map
    // keeps that one, so that every later play gives it the articulation and note that the first did.
    const float openness = event.openness >= 0.0f ? event.openness : event.fallbackOpenness;
    if (!store.kitMode) {
        if (!fromMap && event.origin != HitOrigin::Midi && openness >= 0.0f && event.hitPosition >= 0)
            samples.ofCandidates.push_back({lane, event.hitPosition, openness});
        return;
    }

    const auto position = kit.resolveKitPosition(lane, event);
    if (event.origin != HitOrigin::PreMapped && openness >= 0.0f) {
        samples.ofKitHits.push_back({lane, position, openness});
        kit.noteHeardOpenness(lane, event, openness);
        if (lane == core::lanes::Hat)
            hatJobs.addSample(position, event.windowStart);
    }
    if (event.sample != 0)
        kit.recordSampleAnalysis(
            lane, {event, position, ++store.kit.sampleAnalysisSequence, port.stageDelay(), store.sessionRate});
}

/// True when the kit map's hits may have changed.
bool LiveCapture::drainConfirmations()
{
    bool kitChanged = false;
    port.captureRings().jobs.drain([&](const engine::CaptureJob& job) {
        if (!core::isLane(job.lane))
            return;
        if (job.takenBack) {
            store.candidateRevision += takeBack(store.candidates[job.lane], job.position) ? 1 : 0;
        } else if (!job.isHit()) {
            kitChanged |= kit.applyCaptureSpan(job);
        } else if (job.rangeMode) {
            kit.addConfirmedKitHit(job);
            kitChanged = true;
        } else {
            store.candidates[job.lane].push_back(candidateOf(job));
            ++store.candidateRevision;
        }
    });
    return kitChanged;
}

void LiveCapture::applyOpenness(const OpennessSamples& samples)
{
    for (const auto& [lane, position, value] : samples.ofCandidates) {
        auto& candidates = store.candidates[lane];
        const auto newest =
            std::ranges::find(candidates.rbegin(), candidates.rend(), position, &CapturedCandidate::position);
        if (newest != candidates.rend())
            giveOpenness(&*newest, value);
    }
    for (const auto& [lane, position, value] : samples.ofPlannedHits)
        store.requests.rebuildAfterStop |= giveOpenness(store.map(store.playingKind()).findHitAt(lane, position), value);
    for (const auto& [lane, position, value] : samples.ofKitHits)
        giveOpenness(store.kitMap.findHitAt(lane, position), value);
}

void LiveCapture::applyAddedOpenness(const engine::OpennessResult& result)
{
    auto& edits = store.map(store.playingKind()).edits;
    const auto edit = std::ranges::find(edits, result.editId, &HitEdit::id);
    if (edit != edits.end() && edit->kind == HitEditKind::Add && edit->lane == result.lane &&
        edit->position == result.position && HitEdit::isOpenness(result.value))
        store.requests.rebuildAfterStop |= giveOpenness(&*edit, result.value);
}

void LiveCapture::applySuppression(const engine::SuppressionMark& mark)
{
    Hit* hit = store.kitMode ? store.kitMap.findHitAt(mark.lane, mark.position) : nullptr;
    if (hit != nullptr && !hit->has(Hit::Suppressed)) {
        hit->set(Hit::Suppressed);
        store.requests.kitRebuildRequested = true;
    }
}

void LiveCapture::takeSignatureBlock(const engine::SignatureBlock& signature)
{
    auto& [blockSize, origin, blocks] = store.fingerprint;
    const auto start = signature.block * blockSize;
    if (signature.block < 0 || start < origin)
        return;

    const auto index = static_cast<std::size_t>((start - origin) / blockSize);
    if (index >= blocks.size())
        blocks.resize(index + 1);

    // The signature of analysed audio is what later playback is checked against.
    const auto& coverage = store.trackCoverage;
    for (int lane = 0; lane < core::laneCount && blocks[index] != 0; ++lane)
        if ((coverage.laneEnabled[lane] && coverage.stateAt(lane, start) == CoverageState::Analysed) ||
            store.kitCoverage.stateAt(lane, start) == CoverageState::Analysed) {
            if (index >= heardSignatures.size())
                heardSignatures.resize(index + 1);
            heardSignatures[index] = signature.fingerprint;
            return;
        }
    blocks[index] = signature.fingerprint;
    // What was heard of the block before it stood analysed is older than this.
    if (index < heardSignatures.size())
        heardSignatures[index] = 0;
}

void LiveCapture::markHeardOtherwise(const engine::MismatchSpan& heard)
{
    const auto mismatch = joinedToLastSpan(heard);
    const Range span{mismatch.start, mismatch.end};
    forgetEarlierRuns(span, mismatch.run);
    bool kitMapped = false;
    for (int lane = 0; lane < core::laneCount; ++lane) {
        const RangeSet mapped = store.kitCoverage.rangesInState(lane, CoverageState::Analysed).clipped(span);
        kitMapped |= !mapped.empty();
        kitHeardOtherwise[lane].add(mapped);
    }
    if (applyMismatch(store, mismatch)) {
        heardOtherwise = true;
        // What the lanes heard there already is of the audio that is there now.
        auto& coverage = store.trackCoverage;
        for (int lane = 0; lane < core::laneCount; ++lane)
            for (const Range heard : coverage.pending[lane])
                coverage.resetStale(lane, heard.intersection(span));
    } else if (!kitMapped) {
        return;
    }
    auto& [blockSize, origin, blocks] = store.fingerprint;
    if (blockSize <= 0)
        return;
    for (std::int64_t start = std::max(mismatch.start, origin); start < mismatch.end; start += blockSize) {
        const auto index = static_cast<std::size_t>((start - origin) / blockSize);
        if (index < blocks.size() && index < heardSignatures.size() && heardSignatures[index] != 0)
            blocks[index] = std::exchange(heardSignatures[index], 0);
    }
}

void LiveCapture::forgetEarlierRuns(Range span, std::uint32_t run)
{
    // What an earlier run heard in the span, as a loop's earlier pass, is of the audio that was there before: left in,
    // its strokes would be committed beside those of the audio there now.
    std::size_t forgotten = 0;
    for (int lane = 0; lane < core::laneCount; ++lane)
        forgotten += forgetEarlierRuns(lane, span, run);
    store.candidateRevision += forgotten != 0 ? 1 : 0;
}

std::size_t LiveCapture::forgetEarlierRuns(int lane, Range span, std::uint32_t run)
{
    return std::erase_if(store.candidates[lane], [&](const CapturedCandidate& candidate) {
        return candidate.run < run && span.contains(candidate.position);
    });
}

void LiveCapture::takeHeardSpan(const engine::HeardSpan& span)
{
    if (!core::isLane(span.lane))
        return;
    const Range heard{std::max(span.start, store.heardFrom[span.lane]), span.end};
    // A stretch heard again, as in a loop's later pass, is mapped as this run heard it, whatever take it brings. A run
    // that began in the middle of a sound sets its first strokes aside, each for a window after it: there the earlier
    // run's strokes are the only ones that can be taken in.
    Range heardAnew = heard;
    for (const CapturedCandidate& candidate : store.candidates[span.lane])
        if (candidate.run == span.run && candidate.skip)
            heardAnew.start = std::max(heardAnew.start, candidate.position + windowFrames(store.decimation));
    if (forgetEarlierRuns(span.lane, heardAnew, span.run) != 0)
        ++store.candidateRevision;
    store.trackCoverage.addPending(span.lane, heard);
}

engine::MismatchSpan LiveCapture::joinedToLastSpan(const engine::MismatchSpan& mismatch)
{
    // Another take signs alike by chance for runs shorter than the settling time; the run between two spans that close
    // is of the same other audio, and the map's hits there give way to what the lanes heard. So is a longer run in
    // which no stroke began alike with the track's: the decays between the strokes of a take moved by tens of
    // milliseconds sign alike with the mapped one, and a stroke on its own may differ for fewer than three blocks. Only
    // what was heard between them is: a jump of the host's play head between the two leaves what it passed over as it
    // was.
    const auto settlingFrames = static_cast<std::int64_t>(engine::settlingSeconds * store.sessionRate);
    auto joined = mismatch;
    if (lastSpan && lastSpan->run == mismatch.run && mismatch.start > lastSpan->end &&
        (mismatch.start - lastSpan->end <= settlingFrames || !mismatch.trackStruckBefore))
        joined.start = lastSpan->end;
    lastSpan = LastSpan{mismatch.end, mismatch.run};
    return joined;
}

bool LiveCapture::applyLiveNotes()
{
    const bool touched = std::exchange(heardOtherwise, false);
    if (touched)
        store.spectrumWorker.invalidate();
    return touched;
}

bool LiveCapture::finishPlayback()
{
    core::PerLane<bool> flushed{};
    for (int lane = 0; lane < core::laneCount; ++lane) {
        flushed[lane] = store.kit.lanes[lane].pendingCaptureId != 0;
        if (flushed[lane])
            kit.closeKitCapture(lane);

        const int confirmations = std::exchange(store.kit.lanes[lane].analysedConfirmations, 0);
        const int rejected = std::exchange(store.kit.rejectedFeatureEvents[lane], 0);
        if (confirmations != 0 || rejected != 0)
            store.trace(traceKitRepeats, {lane, confirmations, rejected});
    }
    store.kit.excludedRanges.clear();
    kit.forgetHeardHits();
    lastSpan.reset();

    if (store.kitMode)
        store.resetLiveHitState();
    pinKitReferences(flushed);
    const bool committed = commit.commitPendingTrackRanges();
    store.heardFrom = {};
    return store.kitMode ? committed : finishTrackPlayback() || committed;
}

void LiveCapture::pinKitReferences(const core::PerLane<bool>& flushed)
{
    for (int lane = 0; lane < core::laneCount; ++lane)
        if ((store.kitMode || flushed[lane]) && pins.pickReferenceHit(lane, MapKind::Kit, store.kitMap.passOption))
            pins.traceLaneMarker(lane, MapKind::Kit, MarkerChange::Captured);
    store.kit.forgetLivePositions();
    store.spectrumCache.pinned = {};
}

/// True when hits have got their windows during this playback.
bool LiveCapture::finishTrackPlayback()
{
    const auto& map = store.trackMap;
    for (int lane = 0; lane < core::laneCount && store.liveCaptureEligible; ++lane)
        if (map.laneEnabled[lane] && !store.spectrumCache.markerSlot(lane, MapKind::Track).set &&
            pins.pickReferenceHit(lane, MapKind::Track, map.passOption))
            pins.traceLaneMarker(lane, MapKind::Track, MarkerChange::Captured);

    bool attached = false;
    for (int lane = 0; lane < core::laneCount; ++lane) {
        if (const int count = std::exchange(attachedCaptures[lane], 0); count != 0) {
            store.trace(traceAttachedCaptures, {lane, count});
            attached = true;
        }
    }
    return attached;
}

void LiveCapture::reportDuplicates(const PassStats& planStats)
{
    for (int lane = 0; lane < core::laneCount; ++lane) {
        const auto dropped = commit.takeDuplicateCount(lane);
        if (dropped != 0 || planStats.duplicates[lane] != 0 || planStats.outsideCoverage[lane] != 0)
            store.trace(traceDuplicates, {lane, dropped, planStats.duplicates[lane], planStats.outsideCoverage[lane]});
    }
}

void LiveCapture::forgetPositions()
{
    commit.forgetWindows();
    heardOtherwise = false;
    heardSignatures.clear();
    kitHeardOtherwise = {};
    lastSpan.reset();
    kit.forgetHeardHits();
}

} // namespace bt6::map
