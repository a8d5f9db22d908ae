#include "dsp/math/Levels.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace bt6::dsp {

float peakAbs(std::span<const float> samples) noexcept
{
    // Independent running maxima, so that the comparisons need not wait for each other.
    std::array<float, 8> peaks{};
    for (; samples.size() >= peaks.size(); samples = samples.subspan(peaks.size()))
        for (std::size_t i = 0; i < peaks.size(); ++i)
            peaks[i] = std::max(peaks[i], std::abs(samples[i]));

    float peak = std::ranges::max(peaks);
    for (const float sample : samples)
        peak = std::max(peak, std::abs(sample));
    return peak;
}

float peakAbsIn(std::span<const float> samples, std::int64_t begin, std::int64_t end) noexcept
{
    begin = std::max<std::int64_t>(begin, 0);
    end = std::min<std::int64_t>(end, std::ssize(samples));
    return begin < end ? peakAbs({samples.begin() + begin, samples.begin() + end}) : 0.0f;
}

float peakAbsFrom(std::span<const float> samples, int start) noexcept
{
    return peakAbsIn(samples, start, std::ssize(samples));
}

int firstReaching(std::span<const float> samples, float level) noexcept
{
    const auto found = std::ranges::find_if(samples, [level](float sample) { return std::abs(sample) >= level; });
    return found == samples.end() ? 0 : static_cast<int>(found - samples.begin());
}

int peakIndex(std::span<const float> samples) noexcept
{
    return firstReaching(samples, peakAbs(samples));
}

double sumOfSquares(std::span<const float> samples) noexcept
{
    double sum = 0.0;
    for (const double sample : samples)
        sum += sample * sample;
    return sum;
}

float rmsOfSpan(std::span<const float> samples, int start, int length) noexcept
{
    if (start < 0 || start >= std::ssize(samples) || length < 1)
        return 0.0f;
    const auto count = std::min<std::int64_t>(length, std::ssize(samples) - start);
    return static_cast<float>(std::sqrt(sumOfSquares(samples.subspan(start, count)) / static_cast<double>(count)));
}

double logRms(std::span<const float> samples) noexcept
{
    constexpr double rmsFloor = 1e-9;
    const double meanSquare = samples.empty() ? 0.0 : sumOfSquares(samples) / static_cast<double>(samples.size());
    return std::log(std::sqrt(meanSquare) + rmsFloor);
}

void decayPeak(float& meter, std::span<const float> block) noexcept
{
    constexpr float fallPerBlock = 0.952f;
    meter = std::max(peakAbs(block), fallPerBlock * meter);
}

} // namespace bt6::dsp
