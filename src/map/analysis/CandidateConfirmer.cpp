/*
 * Holds candidates in a queue until the detection signal has reached the end of their windows,
 * then finds the onset and judges the level from there on. Seeds are queued at construction and
 * detections are added during the walk. Just the front of the queue is checked, so it must be in
 * order of window end.
 */
#include "map/analysis/CandidateConfirmer.h"

#include "dsp/math/Levels.h"
#include "engine/params/EnvelopeSettings.h"

namespace bt6::map {
namespace {

constexpr float leastRetriggerMs = 20.0f;
// Matters for a floor near 0, where it makes a silent window fail; at 0.1 a float addition
// swallows it.
constexpr float levelMargin = 1.0e-10f;

} // namespace

CandidateConfirmer::CandidateConfirmer(const AnalysisInput& settings, DetectionSignal& detectionSignal,
                                       HitBuilder& hitBuilder, LaneResults& out)
    : input(settings), signal(detectionSignal), builder(hitBuilder), results(out)
{
    if (!input.seeds)
        return;
    const auto windowEnd = [this](const SeedCandidate& seed) { return windowEndOf(seed); };
    waiting.assign(input.seeds->begin(), input.seeds->end());
    // Seeds that snap to the same window end would give two hits at one position. The stable sort
    // lets the first in the list survive.
    std::ranges::stable_sort(waiting, {}, windowEnd);
    waiting.erase(std::ranges::unique(waiting, {}, windowEnd).begin(), waiting.end());
}

std::int64_t CandidateConfirmer::windowEndOf(const SeedCandidate& candidate) const noexcept
{
    return signal.grid().snapped(candidate.position + SeedCandidate::samplesAfterHit * signal.grid().decimation);
}

void CandidateConfirmer::confirmDue()
{
    for (; !waiting.empty() && signal.hasReached(windowEndOf(waiting.front())); waiting.pop_front()) {
        const SeedCandidate& candidate = waiting.front();
        const auto end = windowEndOf(candidate);
        // Drops a window that ends before the track does begin; `continue` still runs the loop's
        // `pop_front`.
        if (input.start + end < 0)
            continue;

        const auto window = signal.windowAt(end);
        int onset = engine::findCandidateOnset(window, input.detect.analysisRate(), input.onsetScaled, input.onsetRate,
                                               static_cast<bool>(input.seeds));
        if (input.seeds)
            onset = engine::kitStrokeOnset(window, onset, input.detect.analysisRate());
        const HitBuilder::Found found{end, window, onset, dsp::peakAbsFrom(window, onset)};
        if (input.seeds)
            judgeSeed(candidate, found);
        else
            judgeDetection(candidate, found);
    }
}

void CandidateConfirmer::judgeSeed(const SeedCandidate& seed, const HitBuilder::Found& found)
{
    // Built before the test, so a refused seed also has its window stored, and the candidate and
    // its hit share one serial.
    const Hit hit = builder.build(found);
    results.candidates.push_back({hit, seed.probability, seed.threshold});
    if (found.level >= input.seedMinStrength && seed.passesDetail(input.seedSensitivity))
        results.hits.push_back(hit);
}

void CandidateConfirmer::judgeDetection(const SeedCandidate& detection, const HitBuilder::Found& found)
{
    const auto& detect = input.detect;
    // Not negative, since `confirmDue` has dropped windows that end before the track's start.
    const auto index = (input.start + found.position) / detect.decimationFactor();

    // The column keeps the candidate either way, for detecting again with other settings.
    FeatureColumn& column = growTo(results.columns, index / dsp::hopLength);
    column.candidateValue = found.level;
    column.candidateDetail = detection.confidence();
    column.candidateOffset = static_cast<std::uint8_t>(index % dsp::hopLength);
    column.marks |= FeatureColumn::Candidate;

    // A `retriggerMs` of 5 counts as 20; 50 ms at an analysis rate of 12000 gives 600 samples.
    const auto spacing =
        static_cast<std::int64_t>(std::max(leastRetriggerMs, detect.retriggerMs) / 1000.0f * detect.analysisRate());
    // Refused detections raise this too, so one loud candidate lifts the floor for those after it.
    loudest = std::max(loudest, found.level);
    if (found.level < dsp::floorOf(detect.threshold, loudest) + levelMargin ||
        column.candidateDetail < quantizeUnit(engine::unscaledDetail(detect.peakRatio)) ||
        (lastAccepted && index - *lastAccepted < spacing))
        return;
    lastAccepted = index;
    results.hits.push_back(builder.build(found));
}

} // namespace bt6::map
