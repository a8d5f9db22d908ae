/*
 * Measures how a signal's level and slope before each point compare with what follows, and offers
 * ways to walk from the best point to the start of the rise. `prepare` sets the capacity, `load`
 * fills level and slope, `subdueStart` may fade them, and `rate` must run before `firstShoulder`
 * reads the curve.
 */
#include "dsp/detect/align/OnsetContour.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace bt6::detect {

void OnsetContour::prepare(std::size_t maxLength)
{
    level.assign(maxLength, 0.0f);
    slope = contrast = level;
    length = peak = 0;
}

void OnsetContour::load(std::span<const float> samples) noexcept
{
    length = static_cast<int>(std::min(samples.size(), level.size()));
    peak = 0;
    float highest = 0.0f;
    for (int i = 0; i < length; ++i) {
        level[i] = std::abs(samples[i]);
        slope[i] = i > 0 ? std::abs(samples[i] - samples[i - 1]) : 0.0f;
        // Strictly greater, so the first of equal peaks wins; silence leaves the peak at 0, which
        // `rate` takes as nothing to rate.
        if (level[i] > highest && i > ignoredShare * length) {
            highest = level[i];
            peak = i;
        }
    }
}

void OnsetContour::subdueStart(int fadeLength) noexcept
{
    for (int i = 0; i < std::min(fadeLength, length); ++i) {
        // The ramp ends at a half and is squared: halfway through the fade the factor is 0.0625.
        // The peak stays as `load` found it.
        const float ramp = 0.5f * static_cast<float>(i) / static_cast<float>(fadeLength);
        level[i] *= ramp * ramp;
        slope[i] *= ramp * ramp;
    }
}

int OnsetContour::rate(After after) noexcept
{
    constexpr double fadeShareOfPeak = 0.25;

    std::fill_n(contrast.begin(), length, 0.0f);
    if (peak == 0)
        return 0;

    const auto& secondTerm = after == After::LevelAndSlope ? slope : level;
    double sumAfter = std::accumulate(level.begin(), level.begin() + length, 0.0) +
                      std::accumulate(secondTerm.begin(), secondTerm.begin() + length, 0.0);
    double sumBefore = 0.0;
    int top = 0;
    for (int i = 0; i <= peak; ++i) {
        sumBefore += static_cast<double>(level[i]) + slope[i];
        // A mean over the first few samples is erratic, so the curve fades in.
        const double fade = std::min(1.0, i / (fadeShareOfPeak * peak));
        // Point i counts on both sides, so neither divisor is 0. The fade makes the curve 0 at i =
        // 0 and is complete at a quarter of the peak.
        contrast[i] = static_cast<float>((sumAfter / (length - i) - sumBefore / (i + 1)) * fade);
        sumAfter -= static_cast<double>(level[i]) + secondTerm[i];
        if (contrast[i] > contrast[top])
            top = i;
    }
    return top;
}

int OnsetContour::firstShoulder(int top, float threshold) const noexcept
{
    constexpr float bend = 1.005f;
    for (int i = 1; i < top; ++i)
        if (contrast[i] > threshold && contrast[i] > bend * 0.5f * (contrast[i - 1] + contrast[i + 1]))
            return i;
    return top;
}

int OnsetContour::startOfSteepening(int index, float steepening, bool onlyWhileRising) const noexcept
{
    for (; index > 1 && index < length - 1; --index) {
        const float lastStep = level[index] - level[index - 1];
        // Levels 0.1, 0.2, 0.5 step back at a steepening of 2, as 0.3 > 2 * 0.1.
        if (!(level[index + 1] - level[index] > steepening * lastStep) || (onlyWhileRising && lastStep < 0.0f))
            break;
    }
    return index;
}

} // namespace bt6::detect
