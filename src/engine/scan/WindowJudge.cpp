#include "engine/scan/WindowJudge.h"

#include "dsp/detect/OnsetSearch.h"
#include "dsp/math/Levels.h"
#include "engine/params/EnvelopeSettings.h"

#include <cmath>

namespace bt6::engine {
namespace {

using dsp::CandidateClass;

constexpr int samplesAfterHit = 1024;
constexpr int hitIndex = dsp::captureLength - 1 - samplesAfterHit;
constexpr float searchSeconds = 0.012f;
constexpr float leastRetriggerMs = 20.0f;
constexpr float certain = 0.999f;
constexpr float unlikely = 0.001f;

float logit(float probability) noexcept
{
    const float bounded = std::clamp(probability, unlikely, certain);
    return std::log(bounded / (1.0f - bounded));
}

/// The model knows the time to within a frame of its own; the audio says where exactly.
int findOnset(std::span<const float> window, float analysisRate) noexcept
{
    const int reach = static_cast<int>(analysisRate * searchSeconds);
    const int length = std::min(hitIndex + reach + dsp::onsetSearchTail, dsp::captureLength);
    const int start = std::max(hitIndex - reach, dsp::onsetSearchHead);
    const int onset = dsp::findOnsetPeak(window.first(static_cast<std::size_t>(length)), start, true, analysisRate);
    return std::clamp(onset, 0, dsp::captureLength - 1);
}

CandidateClass applyKitRules(float peak, const ModelCandidate& candidate, const DetectParams& params) noexcept
{
    if (peak < params.kitThresholdGain)
        return CandidateClass::BelowKitThreshold;
    if (params.kitDetail <= 0.0f)
        return CandidateClass::Accepted;
    const float needed = std::lerp(logit(candidate.threshold), logit(certain), std::min(params.kitDetail, 1.0f));
    return candidate.probability >= 1.0f / (1.0f + std::exp(-needed)) ? CandidateClass::Accepted
                                                                      : CandidateClass::BelowKitDetail;
}

/// From 0 at the model's own threshold to 1 at certainty.
float confidenceOf(const ModelCandidate& candidate) noexcept
{
    const float base = logit(candidate.threshold);
    const float range = logit(certain) - base;
    return range > 0.0f ? (logit(candidate.probability) - base) / range : 1.0f;
}

} // namespace

void WindowJudge::reset() noexcept
{
    waiting.clear();
    lastAcceptedIndex.reset();
}

std::span<const OnsetRecord> WindowJudge::judge(const DetectHistory& history, const ScanBlock& block, HitSource source,
                                                const DetectParams& params,
                                                const dsp::OnsetTrackerSettings& tracker) noexcept
{
    const auto& grid = history.grid();
    decisions.clear();
    waiting.eraseIf([&](const ModelCandidate& candidate) {
        const auto end = grid.snapped(candidate.position + samplesAfterHit * grid.decimation);
        if (history.samplesFrom(end) <= 0)
            return false;
        if (source == HitSource::Tracker || !history.holdsWindow(end) || decisions.full())
            return true;

        Window& window = windows[decisions.size()];
        window.candidate = candidate;
        history.read(end, dsp::captureLength - 1, window.samples);

        OnsetRecord onset{.position = end, .window = window.samples};
        onset.onsetIndex = findOnset(window.samples, tracker.analysisRate());
        onset.level = dsp::peakAbsFrom(window.samples, onset.onsetIndex);
        const auto index = dsp::floorDivide(block.trackPos >= 0 ? block.toTrack(end) : end, grid.decimation);
        onset.reason = source == HitSource::LaneModel ? applyModelGate(onset, candidate, index, tracker)
                                                      : applyKitRules(onset.level, candidate, params);
        onset.accepted = onset.reason == CandidateClass::Accepted;
        return decisions.push(onset);
    });
    return decisions;
}

CandidateClass WindowJudge::applyModelGate(OnsetRecord& onset, const ModelCandidate& candidate, std::int64_t index,
                                           const dsp::OnsetTrackerSettings& tracker) noexcept
{
    onset.confidence = map::quantizeUnit(confidenceOf(candidate));
    if (onset.level < tracker.threshold + 1e-10f)
        return CandidateClass::BelowModelFloor;
    if (*onset.confidence < map::quantizeUnit(unscaledDetail(tracker.peakRatio)))
        return CandidateClass::BelowModelConfidence;

    // After a loop the last hit lies ahead, and must not hold off those before it.
    const float leastGap = std::max(leastRetriggerMs, tracker.retriggerMs) / 1000.0f * tracker.analysisRate();
    if (lastAcceptedIndex && index >= *lastAcceptedIndex && static_cast<float>(index - *lastAcceptedIndex) < leastGap)
        return CandidateClass::TooSoon;
    lastAcceptedIndex = index;
    return CandidateClass::Accepted;
}

} // namespace bt6::engine
