#pragma once

#include "midi/time/Tempo.h"

#include <limits>
#include <vector>

namespace bt6::midi {

inline constexpr double kUnknown = std::numeric_limits<double>::quiet_NaN();

/// A stretch of playback at one tempo, or on one tempo ramp, as the host reported it.
struct HostBlockSpan {
    double sampleRate = 0.0;
    std::int64_t startSample = 0;
    std::int64_t endSample = 0; ///< as far as it is known yet
    double startPpq = 0.0;
    double bpm = 0.0;  ///< a ramp's average
    int numerator = 0; ///< both are 0 when the host gives no meter
    int denominator = 0;
    double barStartPpq = kUnknown;
    std::int64_t lastBlockStart = 0; ///< the host has confirmed the span up to here
    bool isRamp = false;
    double rampStartBpm = 0.0;
    double rampEndBpm = 0.0;
    double rampSlope = kUnknown; ///< BPM per sample, measured before the ramp

    double ppqAt(std::int64_t sample) const noexcept
    {
        return startPpq + quartersIn(static_cast<double>(sample - startSample), bpm, sampleRate);
    }

    /// At least one sample.
    std::int64_t length() const noexcept { return std::max<std::int64_t>(endSample - startSample, 1); }
};

/// A ramp's tempo as two straight pieces that together keep its average. Positions are samples into the span.
struct RampProfile {
    double startBpm = 0.0;
    double breakSample = 0.0, breakBpm = 0.0;
    double length = 0.0, endBpm = 0.0;
    bool slopeFit = false; ///< the first piece goes on at the slope measured before
};

RampProfile rampProfile(const HostBlockSpan& ramp) noexcept;

/// The lowest and the highest tempo inside the span.
TempoRange tempoRangeOf(const HostBlockSpan& span) noexcept;

/// The span as constant tempos: one segment, or up to 32 for a ramp, as many as keep it within a fraction of a sample.
std::vector<TempoSegment> segmentsOf(const HostBlockSpan& span);

} // namespace bt6::midi
