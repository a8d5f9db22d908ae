#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <optional>

namespace bt6::dsp {

/// Picks the peaks of an onset-strength curve, against a threshold that follows its last seven values.
class SlidingMedian {
public:
    struct Result {
        float smoothed = 0.0f; ///< the value before the newest, after smoothing
        float threshold = 0.0f;
        bool isPeak = false;   ///< the previous push rose furthest over its threshold
        float strength = 0.0f; ///< by how many means that peak exceeded the median
        /// The previous push rose further towards its threshold than the pushes either side, over it or not.
        bool risesMost = false;
    };

    /// Sets the multiplier and resets.
    void init(float meanWeight) noexcept { *this = SlidingMedian(meanWeight); }
    void reset() noexcept { init(multiplier); }

    explicit SlidingMedian(float meanWeight = 0.5f) noexcept : multiplier(meanWeight) {}

    Result push(float value) noexcept;

    /// The threshold is the median plus this many means.
    float multiplier;

private:
    static constexpr float noRatio = -std::numeric_limits<float>::infinity();

    /// The bits of the window, both excesses, the held ratio and the multiplier.
    using StateBits = std::array<std::uint32_t, 11>;
    struct Settled {
        std::uint32_t multiplierBits;
        Result result;
    };

    StateBits bitsOfState() const noexcept;
    Result advance(float value) noexcept;

    std::array<float, 7> window{};
    float excess = 0.0f;
    float previousExcess = 0.0f;
    float heldRatio = noRatio;
    std::optional<Settled> settled;
};

} // namespace bt6::dsp
