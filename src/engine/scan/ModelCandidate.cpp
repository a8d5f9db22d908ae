#include "engine/scan/ModelCandidate.h"

#include "dsp/detect/OnsetSearch.h"
#include "dsp/detect/TrackerRecords.h"
#include "engine/capture/FeatureColumn.h"

#include <cmath>

namespace bt6::engine {
namespace {

constexpr int hitIndex = dsp::captureLength - 1 - ModelCandidate::samplesAfterHit;
constexpr float searchSeconds = 0.012f;
constexpr float certain = 0.999f;
constexpr float unlikely = 0.001f;

float logit(float probability) noexcept
{
    const float bounded = std::clamp(probability, unlikely, certain);
    return std::log(bounded / (1.0f - bounded));
}

} // namespace

std::uint16_t ModelCandidate::confidence() const noexcept
{
    const float base = logit(threshold);
    const float range = logit(certain) - base;
    return map::quantizeUnit(range > 0.0f ? (logit(probability) - base) / range : 1.0f);
}

bool ModelCandidate::passesDetail(float detail) const noexcept
{
    if (detail <= 0.0f)
        return true;
    const float needed = std::lerp(logit(threshold), logit(certain), std::min(detail, 1.0f));
    return probability >= 1.0f / (1.0f + std::exp(-needed));
}

int findCandidateOnset(std::span<const float> window, float analysisRate, bool scaled, float searchRate) noexcept
{
    const int reach = static_cast<int>(analysisRate * searchSeconds);
    const int length = std::min(hitIndex + reach + dsp::onsetSearchTail, dsp::captureLength);
    const int start = std::max(hitIndex - reach, dsp::onsetSearchHead);
    const int onset = dsp::findOnsetPeak(window.first(static_cast<std::size_t>(length)), start, scaled, searchRate);
    return std::clamp(onset, 0, dsp::captureLength - 1);
}

} // namespace bt6::engine
