#pragma once

#include <span>
#include <vector>

namespace bt6::detect {

/// Rates every point before a buffer's peak by how much busier the signal is after it than before: the onset is where
/// that contrast is greatest. Both analysers of the detector are built on it. Only `prepare` allocates.
class OnsetContour {
public:
    /// The peak is only looked for after this share of the buffer.
    static constexpr double ignoredShare = 0.3;

    /// What stands for the signal after a point; before it, the level and the slope always count.
    enum class After { LevelAndSlope, LevelTwice };

    void prepare(std::size_t maxLength);

    /// Takes the level and slope of the samples, as many as fit, and finds the peak.
    void load(std::span<const float> samples) noexcept;

    /// Fades the start in to a quarter, so that what rings on from an earlier hit counts for little.
    void subdueStart(int length) noexcept;

    /// Computes the curve and returns its first highest point, 0 when it never rises above 0.
    int rate(After after) noexcept;

    /// The first point before `top` where the curve is above the threshold and bends downwards, else `top`.
    int firstShoulder(int top, float threshold) const noexcept;

    /// Steps back for as long as the level's next step is more than `steepening` times its last one.
    int startOfSteepening(int index, float steepening, bool onlyWhileRising) const noexcept;

    std::span<const float> levels() const noexcept { return std::span(level).first(length); }
    /// 0 after the peak.
    std::span<const float> curve() const noexcept { return std::span(contrast).first(length); }
    int peakIndex() const noexcept { return peak; }

private:
    std::vector<float> level;
    std::vector<float> slope;
    std::vector<float> contrast;
    int length = 0;
    int peak = 0;
};

} // namespace bt6::detect
