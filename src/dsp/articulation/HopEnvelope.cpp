/*
 * Rates a decay from the straight line between a hit's loudest early hop and the mean of its last
 * few hops. `decayRating` measures the levels, checks that the peak stands out from what came
 * before, lets `endOfDecay` choose where the tail stops, and turns the slope into a rating.
 * `configure` must have set a rate above 0, or nothing is rated.
 */
#include "dsp/articulation/HopEnvelope.h"

#include "dsp/math/Levels.h"
#include "dsp/math/Rounding.h"

#include <algorithm>
#include <array>
#include <numeric>

namespace bt6::dsp {

namespace {

constexpr int maxHops = 108;
constexpr int tailHops = 4;
constexpr double lookbackSeconds = 0.02;
constexpr double leastRise = 1.5;
constexpr double backgroundMargin = 1.0;
constexpr double sensitivitySeconds = 256.0 / 44100.0;

/// The hop at which the hit sinks into the background or the next one begins.
int endOfDecay(std::span<const double> levels, int peak, double background) noexcept
{
    // The peak is at most hop 7, so this start is at most 23 and stays within the 24 hops that the
    // caller demands.
    int end = peak + HopEnvelope::riseHops;
    while (end < std::ssize(levels) && levels[end] >= background + backgroundMargin &&
           levels[end] <= levels[end - 1] + HopEnvelope::newAttackRise)
        ++end;
    return end;
}

} // namespace

void HopEnvelope::configure(double sampleRate) noexcept
{
    rate = sampleRate;
    hop = std::max(1, roundHalfUp(rate * hopMs / 1000.0));
    lookback = roundHalfUp(rate * lookbackSeconds);
}

std::span<const double> HopEnvelope::measure(std::span<const float> samples, std::int64_t position,
                                             std::span<double> levels) const noexcept
{
    // A position past the end gives a negative quotient, clamped to no hops; `decayRating` then
    // returns before `levelBefore` could ask for samples that do not exist.
    const auto count = std::clamp<std::int64_t>((std::ssize(samples) - position) / hop, 0, std::ssize(levels));
    for (std::int64_t i = 0; i < count; ++i)
        levels[i] = logRms(samples.subspan(position + i * hop, hop));
    return levels.first(count);
}

double HopEnvelope::levelBefore(std::span<const float> samples, std::int64_t position) const noexcept
{
    const auto length = std::min<std::int64_t>(position, lookback);
    return logRms(samples.first(position).last(length >= hop ? length : 0));
}

int HopEnvelope::peakHop(std::span<const double> levels) noexcept
{
    return static_cast<int>(std::ranges::max_element(levels.first(peakHops)) - levels.begin());
}

float HopEnvelope::decayRating(std::span<const float> samples, std::int64_t position) const noexcept
{
    if (!(rate > 0.0) || position < 0)
        return notMeasurable;

    std::array<double, maxHops> storage;
    const auto levels = measure(samples, position, storage);
    if (levels.size() < leastHops)
        return notMeasurable;

    const double background = levelBefore(samples, position);
    const int peak = peakHop(levels);
    // The negated test also turns away a NaN level.
    if (!(levels[peak] - background >= leastRise))
        return notMeasurable;

    const int end = endOfDecay(levels, peak, background);
    const auto tail = levels.first(end).last(tailHops);
    const double tailLevel = std::accumulate(tail.begin(), tail.end(), 0.0) / tailHops;
    // The mean index of the tail's hops: for an end of 40 they are 36 to 39, centred on 37.5.
    const double tailCentre = end - (tailHops + 1) / 2.0;
    const double slope = (tailLevel - levels[peak]) / ((tailCentre - peak) * hop / rate);
    // The slope is in log units per second. At -10 the level falls 0.058 in 256 / 44100 s, which
    // at a sensitivity of 0.15 rates about 0.61.
    const double rating = 1.0 + slope * sensitivitySeconds / std::clamp(sensitivity, 0.01f, 0.99f);
    return static_cast<float>(std::clamp(rating, 0.0, 1.0));
}

} // namespace bt6::dsp
