#include "dsp/math/Levels.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace bt6::dsp {

// Independent running maxima, so that the comparisons need not wait for each other. A NaN never enters them, as
// std::max keeps its first argument then, so the answer is the same however the samples are grouped; the meters
// and the hops' levels read every block through it, so it is also built for the wider instruction set.
#if defined(__x86_64__) && !defined(BT6_SANITIZED)
__attribute__((target_clones("avx2", "default")))
#endif
float peakAbs(std::span<const float> samples) noexcept
{
    std::array<float, 8> peaks{};
    // Under eight samples the running peaks stay +0 and need no folding: hosts that split their blocks finely send
    // many such blocks.
    float peak = 0.0f;
    if (samples.size() >= peaks.size()) {
        for (; samples.size() >= peaks.size(); samples = samples.subspan(peaks.size()))
            for (std::size_t i = 0; i < peaks.size(); ++i)
                peaks[i] = std::max(peaks[i], std::abs(samples[i]));
        peak = std::ranges::max(peaks);
    }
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

int firstReachingOnRise(std::span<const float> samples, float share, int stretchLength) noexcept
{
    const float peak = peakAbs(samples);
    if (!(peak > 0.0f))
        return 0;
    const int peakAt = firstReaching(samples, peak);
    const int length = std::max(stretchLength, 1);
    const int hop = std::max(length / 4, 1);
    // Back from the peak while the stretches grow quieter: the foot of the rise, where a ring before it ends.
    int searchFrom = peakAt;
    float quietestPeak = peak;
    for (int end = peakAt - hop; end >= length; end -= hop) {
        const float stretchPeak = peakAbsIn(samples, end - length, end);
        if (stretchPeak > quietestPeak)
            break;
        quietestPeak = stretchPeak;
        searchFrom = end;
    }
    // Only a ring that falls into that foot moves the search; a rise from silence is searched from the start.
    if (peakAbsIn(samples, 0, searchFrom - length) <= quietestPeak)
        searchFrom = 0;
    return searchFrom + firstReaching(samples.subspan(searchFrom), share * peak);
}

int peakIndex(std::span<const float> samples) noexcept
{
    return firstReaching(samples, peakAbs(samples));
}

// The squares are worked out four at a time; the sum still takes them one by one, in order.
#if defined(__x86_64__) && !defined(BT6_SANITIZED)
__attribute__((target_clones("avx2", "default")))
#endif
double sumOfSquares(std::span<const float> samples) noexcept
{
    using Four = double __attribute__((vector_size(32)));
    double sum = 0.0;
    std::size_t i = 0;
    for (; i + 4 <= samples.size(); i += 4) {
        const Four wide{samples[i], samples[i + 1], samples[i + 2], samples[i + 3]};
        const Four squares = wide * wide;
        sum += squares[0];
        sum += squares[1];
        sum += squares[2];
        sum += squares[3];
    }
    for (; i < samples.size(); ++i) {
        const double sample = samples[i];
        sum += sample * sample;
    }
    return sum;
}

std::array<double, 2> sumsSideBySide(std::span<const float> first, std::span<const float> second) noexcept
{
    std::array<double, 2> sums{};
    const std::size_t both = std::min(first.size(), second.size());
    for (std::size_t i = 0; i < both; ++i) {
        sums[0] += first[i];
        sums[1] += second[i];
    }
    for (std::size_t i = both; i < first.size(); ++i)
        sums[0] += first[i];
    for (std::size_t i = both; i < second.size(); ++i)
        sums[1] += second[i];
    return sums;
}

std::array<double, 2> sumsOfSquaresSideBySide(std::span<const float> first, std::span<const float> second) noexcept
{
    std::array<double, 2> sums{};
    const std::size_t both = std::min(first.size(), second.size());
    for (std::size_t i = 0; i < both; ++i) {
        const double one = first[i], other = second[i];
        sums[0] += one * one;
        sums[1] += other * other;
    }
    for (std::size_t i = both; i < first.size(); ++i) {
        const double one = first[i];
        sums[0] += one * one;
    }
    for (std::size_t i = both; i < second.size(); ++i) {
        const double other = second[i];
        sums[1] += other * other;
    }
    return sums;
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
