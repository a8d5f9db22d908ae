#pragma once

#include <cstdint>
#include <span>

namespace bt6::dsp {

/// Reads a hit's level in hops of 2.5 ms, in natural-log units, and rates how slowly it dies away.
struct HopEnvelope {
    static constexpr double hopMs = 2.5;
    static constexpr int peakHops = 8;  ///< the peak lies among the first so many
    static constexpr int riseHops = 16; ///< the decay is followed for at least so many after the peak
    static constexpr int leastHops = peakHops + riseHops;
    static constexpr double newAttackRise = 0.5; ///< from one hop to the next
    static constexpr float defaultSensitivity = 0.15f;
    static constexpr float notMeasurable = -1.0f;

    /// Keeps the sensitivity.
    void configure(double sampleRate) noexcept;

    /// Fills `levels` with as many whole hops from `position` on as there are and fit, and returns that part.
    std::span<const double> measure(std::span<const float> samples, std::int64_t position,
                                    std::span<double> levels) const noexcept;

    /// The level of the 20 ms before `position`; that of silence when less than a hop precedes it.
    double levelBefore(std::span<const float> samples, std::int64_t position) const noexcept;

    /// The loudest of the first hops.
    static int peakHop(std::span<const double> levels) noexcept;

    /// From 0 for a hit that dies fast (a closed hi-hat) to 1 for one that rings. `notMeasurable` when too little
    /// audio follows or nothing rises at `position`. Does not allocate.
    float decayRating(std::span<const float> samples, std::int64_t position) const noexcept;

    double rate = 0.0;
    int hop = 110;
    int lookback = 882;

    /// The fall, per 256 samples at 44.1 hz, that rates 0. Higher values move all ratings towards 1.
    float sensitivity = defaultSensitivity;
};

} // namespace bt6::dsp
