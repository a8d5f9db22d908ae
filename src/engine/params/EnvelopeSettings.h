#pragma once

#include "dsp/detect/TrackerRecords.h"

#include <algorithm>
#include <cmath>

namespace bt6::engine {

/// A track's detection profile, as the hit editor sets it and the track map saves it.
struct EnvelopeSettings {
    static constexpr float defaultMinGapMs = 42.0f;
    static constexpr float maxMinGapMs = 400.0f;

    float threshold = dsp::defaultThreshold;
    float auxLevel = 0.0f; ///< detail, 0..1
    float minGapMs = defaultMinGapMs;
    float threshold2 = dsp::defaultThreshold; ///< the threshold of live mode

    /// Brings a profile that was read from a file or edited back into its ranges.
    void sanitize() noexcept
    {
        const auto unitOr = [](float value, float fallback) {
            return value >= 0.0f && value <= 1.0f ? value : fallback;
        };
        threshold = unitOr(threshold, dsp::defaultThreshold);
        auxLevel = unitOr(auxLevel, 0.0f);
        minGapMs = std::isnan(minGapMs) ? defaultMinGapMs : std::clamp(minGapMs, 0.0f, maxMinGapMs);
        threshold2 = unitOr(threshold2, dsp::defaultThreshold);
    }

    bool operator==(const EnvelopeSettings&) const = default;
};

inline constexpr float detailOffset = 0.5f;
inline constexpr float detailSpan = 1.86f;

/// The detail control, 0..1, as the onset tracker's peak ratio.
constexpr float scaledDetail(float detail) noexcept
{
    return detailOffset + detailSpan * std::clamp(detail, 0.0f, 1.0f);
}

constexpr float unscaledDetail(float peakRatio) noexcept
{
    return std::clamp((peakRatio - detailOffset) / detailSpan, 0.0f, 1.0f);
}

} // namespace bt6::engine
