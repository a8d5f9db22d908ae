#pragma once

#include <algorithm>
#include <cmath>

namespace bt6::engine {

/// A track's detection profile, as the hit editor sets it and the track map saves it.
struct EnvelopeSettings {
    static constexpr float kDefaultThreshold = 0.187928f;
    static constexpr float kDefaultMinGapMs = 42.0f;
    static constexpr float kMaxMinGapMs = 400.0f;

    float threshold = kDefaultThreshold;
    float auxLevel = 0.0f; ///< detail, 0..1
    float minGapMs = kDefaultMinGapMs;
    float threshold2 = kDefaultThreshold; ///< the threshold of live mode

    /// Brings a profile that was read from a file or edited back into its ranges.
    void sanitize() noexcept
    {
        const auto unitOr = [](float value, float fallback) { return value >= 0.0f && value <= 1.0f ? value : fallback; };
        threshold = unitOr(threshold, kDefaultThreshold);
        auxLevel = unitOr(auxLevel, 0.0f);
        minGapMs = std::isnan(minGapMs) ? kDefaultMinGapMs : std::clamp(minGapMs, 0.0f, kMaxMinGapMs);
        threshold2 = unitOr(threshold2, kDefaultThreshold);
    }

    bool operator==(const EnvelopeSettings&) const = default;
};

inline constexpr float kDetailOffset = 0.5f;
inline constexpr float kDetailSpan = 1.86f;

/// The detail control, 0..1, as the onset tracker's peak ratio.
constexpr float scaledDetail(float detail) noexcept
{
    return kDetailOffset + kDetailSpan * std::clamp(detail, 0.0f, 1.0f);
}

constexpr float unscaledDetail(float peakRatio) noexcept
{
    return std::clamp((peakRatio - kDetailOffset) / kDetailSpan, 0.0f, 1.0f);
}

} // namespace bt6::engine
