#pragma once

#include "dsp/strip/LinearRamp.h"
#include "engine/StereoSpan.h"

namespace bt6::engine {

/// Every switchable gain of the engine takes this long to move, unless it says otherwise.
inline constexpr double switchSeconds = 0.005;

constexpr int framesIn(double seconds, double sampleRate) noexcept
{
    return std::max(1, static_cast<int>(sampleRate * seconds));
}

inline dsp::LinearRamp restingRamp(float gain, double sampleRate, double seconds = switchSeconds) noexcept
{
    dsp::LinearRamp ramp(gain);
    ramp.setLength(framesIn(seconds, sampleRate));
    return ramp;
}

/// Multiplies both channels by the ramp as it advances.
inline void applyRamp(dsp::LinearRamp& ramp, StereoSpan block) noexcept
{
    if (ramp.restsAt(0.0f))
        block.clear();
    else if (!ramp.restsAt(1.0f))
        block.scale([&](std::size_t) { return ramp.next(); });
}

/// Crosses from `block` to `gain` times `other` as the ramp goes from 0 to 1.
inline void crossfade(dsp::LinearRamp& ramp, StereoSpan block, ConstStereoSpan other, float gain = 1.0f) noexcept
{
    if (!ramp.restsAt(0.0f))
        block.crossfadeTo(other, gain, [&](std::size_t) { return ramp.next(); });
}

} // namespace bt6::engine
