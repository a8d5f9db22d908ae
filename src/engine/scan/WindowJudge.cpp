/*
 * Turns a drum model's waiting candidates into accepted or rejected onset records once the history
 * reaches far enough past them. For each, judge cuts a window, finds the onset, measures the level
 * from there and applies the rules of its source. Kit candidates are judged singly; lane
 * candidates also against the loudest level and last accepted hit, kept between calls until reset.
 */
#include "engine/scan/WindowJudge.h"

#include "dsp/math/Levels.h"
#include "engine/params/EnvelopeSettings.h"

#include <algorithm>

namespace bt6::engine {
namespace {

using dsp::CandidateClass;

constexpr float leastRetriggerMs = 20.0f;

CandidateClass applyKitRules(float peak, const ModelCandidate& candidate, const DetectParams& params) noexcept
{
    if (peak < params.kitThresholdGain)
        return CandidateClass::BelowKitThreshold;
    return candidate.passesDetail(params.kitDetail) ? CandidateClass::Accepted : CandidateClass::BelowKitDetail;
}

} // namespace

void WindowJudge::reset() noexcept
{
    waiting.clear();
    lastAcceptedIndex.reset();
    loudest = 0.0f;
}

std::span<const OnsetRecord> WindowJudge::judge(const DetectHistory& history, const ScanBlock& block, HitSource source,
                                                const DetectParams& params,
                                                const dsp::OnsetTrackerSettings& tracker, Arrival arrival) noexcept
{
    const auto& grid = history.grid();
    const bool heardOut = arrival == Arrival::HeardOut;
    decisions.clear();
    waiting.eraseIf([&](const ModelCandidate& candidate) {
        const auto end = grid.snapped(candidate.position + ModelCandidate::samplesAfterHit * grid.decimation);
        if (history.samplesFrom(end) <= 0 && !heardOut)
            return false;
        const bool held = heardOut ? history.holdsWindowStart(end) : history.holdsWindow(end);
        // A due candidate leaves the queue without a record where the tracker decides, where the
        // history does not hold its window, or where this call has already made eight decisions.
        if (source == HitSource::Tracker || !held || decisions.full())
            return true;

        // The slot has the index that the record will get in decisions; candidateOf relies on
        // this.
        Window& window = windows[decisions.size()];
        window.candidate = candidate;
        history.read(end, dsp::captureLength - 1, window.samples);

        OnsetRecord onset{.position = end, .window = window.samples};
        onset.onsetIndex = findCandidateOnset(window.samples, tracker.analysisRate(), true, tracker.analysisRate(),
                                              source == HitSource::KitModel);
        if (source == HitSource::KitModel)
            placeOnOwnStroke(onset, tracker.analysisRate());
        // Measured once the onset is final, so that a louder sound before it does not count.
        onset.level = dsp::peakAbsFrom(window.samples, onset.onsetIndex);
        const auto index = dsp::floorDivide(block.trackPos >= 0 ? block.toTrack(end) : end, grid.decimation);
        onset.reason = source == HitSource::LaneModel ? applyModelGate(onset, candidate, index, tracker)
                                                      : applyKitRules(onset.level, candidate, params);
        onset.accepted = onset.reason == CandidateClass::Accepted;
        return decisions.push(onset);
    });
    return decisions;
}

void WindowJudge::placeOnOwnStroke(OnsetRecord& onset, float analysisRate) noexcept
{
    const auto search = kitStrokeSearch(onset.window, analysisRate);
    if (!search.byModelTime)
        return;
    onset.onsetIndex = search.onset;
    onset.searched = search;
}

CandidateClass WindowJudge::applyModelGate(OnsetRecord& onset, const ModelCandidate& candidate, std::int64_t index,
                                           const dsp::OnsetTrackerSettings& tracker) noexcept
{
    onset.confidence = candidate.confidence();
    // Raised before the test, so a candidate counts towards its own floor, and a rejected one
    // still raises it for later ones.
    loudest = std::max(loudest, onset.level);
    // The small addition rejects a silent window even where the floor is zero.
    if (onset.level < dsp::floorOf(tracker.threshold, loudest) + 1e-10f)
        return CandidateClass::BelowModelFloor;
    if (*onset.confidence < map::quantizeUnit(unscaledDetail(tracker.peakRatio)))
        return CandidateClass::BelowModelConfidence;

    // After a loop the last hit lies ahead, and must not hold off those before it.
    const float leastGap = std::max(leastRetriggerMs, tracker.retriggerMs) / 1000.0f * tracker.analysisRate();
    // A retrigger time of 5 ms is raised to 20 ms, 882 frames at 44100 a second, so a hit 600
    // frames after the last accepted one is rejected. Rejected hits do not lengthen the wait.
    if (lastAcceptedIndex && index >= *lastAcceptedIndex && static_cast<float>(index - *lastAcceptedIndex) < leastGap)
        return CandidateClass::TooSoon;
    lastAcceptedIndex = index;
    return CandidateClass::Accepted;
}

} // namespace bt6::engine
