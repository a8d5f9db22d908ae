#pragma once

#include <algorithm>
#include <span>
#include <utility>

namespace bt6::dsp {

/// The pair as (smaller, larger), each limited to 0..1.
constexpr std::pair<float, float> clampUnitRange(std::pair<float, float> range) noexcept
{
    return {std::clamp(std::min(range.first, range.second), 0.0f, 1.0f),
            std::clamp(std::max(range.first, range.second), 0.0f, 1.0f)};
}

/// The zone of a value that could not be measured.
inline constexpr int unmeasuredZone = 2;

/// The zone, 0..3, between three ascending thresholds. A value of 0 or less means "not measured".
constexpr int zoneOfValue(float value, std::span<const float, 3> thresholds) noexcept
{
    if (value <= 0.0f)
        return unmeasuredZone;
    return value < thresholds[0] ? 0 : value < thresholds[1] ? 1 : value < thresholds[2] ? 2 : 3;
}

/// Turns a percentage round: 0 % gives 1; 100 % and NaN give 0.
constexpr float percentToUnit(float percent) noexcept
{
    return percent < 100.0f ? std::clamp(1.0f - std::max(percent, 0.0f) / 100.0f, 0.0f, 1.0f) : 0.0f;
}

} // namespace bt6::dsp
