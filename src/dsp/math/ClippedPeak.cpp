#include "dsp/math/ClippedPeak.h"

#include "dsp/math/Levels.h"

#include <algorithm>
#include <cmath>

namespace bt6::dsp {
namespace {

/// As many samples in a row held at the peak: a clipped top, not a waveform that happens to turn there.
constexpr int leastClippedRun = 3;

/// 2 dB: how far at least a clipped top stood over the flat. A slope read beside a clipped top, on a stroke's noisy
/// attack, reads its height short as often as not.
constexpr float leastRestoredGain = 1.258925f;

/// 12 dB: no reading from the slopes raises a flattened top further.
constexpr float mostRestoredGain = 3.98107f;

/// A flat top [first, last] at `top`: the peak of the parabola that leaves it at the gentler of the waveform's slopes
/// into it and out of it, never less than `leastRestoredGain` over the top; `top` where the waveform does not rise
/// into it and fall out of it.
float restoredTop(std::span<const float> samples, std::int64_t first, std::int64_t last, float top) noexcept
{
    const auto count = std::ssize(samples);
    if (first < 2 || last + 2 >= count)
        return top;
    const float sign = samples[static_cast<std::size_t>(first)] < 0.0f ? -1.0f : 1.0f;
    const auto at = [&](std::int64_t i) { return sign * samples[static_cast<std::size_t>(i)]; };
    const float rise = at(first - 1) - at(first - 2);
    const float fall = at(last + 1) - at(last + 2);
    if (!(rise > 0.0f && fall > 0.0f))
        return top;
    // The slope falls by the same amount each sample, from `slope` at first - 1 to -`slope` at last + 1; the crest lies
    // halfway, a quarter of the span times the slope over the edges.
    const float slope = std::min(rise, fall);
    const auto span = static_cast<float>(last + 1 - (first - 1));
    const float crest = std::max(at(first - 1), at(last + 1)) + 0.25f * slope * span;
    return std::clamp(crest, leastRestoredGain * top, mostRestoredGain * top);
}

} // namespace

float peakBeforeClipping(std::span<const float> samples, std::int64_t begin, std::int64_t end) noexcept
{
    begin = std::max<std::int64_t>(begin, 0);
    end = std::min<std::int64_t>(end, std::ssize(samples));
    const float top = peakAbsIn(samples, begin, end);
    if (top <= 0.0f)
        return top;
    float peak = top;
    for (std::int64_t i = begin; i < end;) {
        if (std::abs(samples[static_cast<std::size_t>(i)]) != top) {
            ++i;
            continue;
        }
        std::int64_t last = i;
        while (last + 1 < std::ssize(samples) &&
               samples[static_cast<std::size_t>(last + 1)] == samples[static_cast<std::size_t>(i)])
            ++last;
        if (last - i + 1 >= leastClippedRun)
            peak = std::max(peak, restoredTop(samples, i, last, top));
        i = last + 1;
    }
    return peak;
}

} // namespace bt6::dsp
