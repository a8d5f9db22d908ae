#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

/// Musical positions are in quarter notes, called PPQ.
namespace bt6::midi {

inline constexpr double kSlowestBpm = 1.0, kFastestBpm = 1000.0;

/// Positions closer than this are the same position.
inline constexpr double kPpqEpsilon = 1e-9;

constexpr bool isValidTempo(double bpm) noexcept
{
    return bpm >= kSlowestBpm && bpm <= kFastestBpm;
}

inline bool isValidSampleRate(double rate) noexcept
{
    return std::isfinite(rate) && rate > 0.0;
}

inline bool isSameTempo(double bpm, double other) noexcept
{
    return std::abs(other - bpm) <= bpm * 1e-9;
}

/// For a single tempo that stands in for a missing map: 20..300, and 120 for what is not finite.
inline double sanitizeTempo(double bpm) noexcept
{
    return std::isfinite(bpm) ? std::clamp(bpm, 20.0, 300.0) : 120.0;
}

constexpr double quartersIn(double samples, double bpm, double sampleRate) noexcept
{
    return samples * bpm / (sampleRate * 60.0);
}

constexpr double samplesIn(double quarters, double bpm, double sampleRate) noexcept
{
    return quarters * 60.0 * sampleRate / bpm;
}

/// The tempo at which so many quarters take so many samples.
constexpr double tempoOf(double quarters, double samples, double sampleRate) noexcept
{
    return quarters * 60.0 * sampleRate / samples;
}

struct TempoRange {
    double minBpm = 0.0, maxBpm = 0.0;

    constexpr void include(TempoRange other) noexcept
    {
        minBpm = std::min(minBpm, other.minBpm);
        maxBpm = std::max(maxBpm, other.maxBpm);
    }
};

/// A span of the timeline that converts at one tempo. It lasts until the next one starts.
struct TempoSegment {
    enum class Kind : std::uint8_t {
        Measured, ///< as the host reported it
        Fitted,   ///< several measured segments that one tempo fits
        Resumed,  ///< the rest of an older segment after newer ones, or what is left of merged provisional ones
    };

    double startSample = 0.0;
    double startPpq = 0.0;
    double bpm = 120.0;
    TempoRange tempos{bpm, bpm}; ///< what the host played inside it, which a ramp widens
    double lowSlopeBound = 0.0;  ///< when fitted: the quarters per sample that agree with all merged boundaries
    double highSlopeBound = 0.0;
    Kind kind = Kind::Measured;
    bool provisional = false; ///< its tempo was derived, not reported

    constexpr double ppqAt(double sample, double sampleRate) const noexcept
    {
        return startPpq + quartersIn(sample - startSample, bpm, sampleRate);
    }

    constexpr double sampleAt(double ppq, double sampleRate) const noexcept
    {
        return startSample + samplesIn(ppq - startPpq, bpm, sampleRate);
    }
};

} // namespace bt6::midi
