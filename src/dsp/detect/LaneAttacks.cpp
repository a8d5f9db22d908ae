#include "dsp/detect/LaneAttacks.h"

#include "dsp/math/Levels.h"

#include <algorithm>
#include <cmath>

namespace bt6::dsp {

namespace {

int samplesOf(double ms, float rate)
{
    return static_cast<int>(std::lround(ms * static_cast<double>(rate) / 1000.0));
}

} // namespace

void LaneAttacks::prepare(float rate)
{
    lead = samplesOf(leadMs, rate);
    length = lead + samplesOf(bodyMs, rate);
    reach = samplesOf(reachMs, rate);
    quietFrom = samplesOf(quietFromMs, rate);
    quietTo = samplesOf(quietToMs, rate);
    attacks.assign(kept * static_cast<std::size_t>(length), 0.0f);
    reset();
}

void LaneAttacks::reset() noexcept
{
    count = 0;
    next = 0;
}

void LaneAttacks::learn(std::span<const float> samples, int onset) noexcept
{
    if (attacks.empty() || !outOfQuiet(samples, onset))
        return;
    const int start = onset - lead;
    const auto attack = samples.subspan(static_cast<std::size_t>(start), static_cast<std::size_t>(length));
    double energy = 0.0;
    for (const float sample : attack)
        energy += static_cast<double>(sample) * sample;
    const auto scale = static_cast<float>(1.0 / std::sqrt(energy));
    std::ranges::transform(attack, attacks.begin() + static_cast<std::ptrdiff_t>(next * length),
                           [&](float sample) { return sample * scale; });
    next = (next + 1) % kept;
    count = std::min(count + 1, kept);
}

int LaneAttacks::align(std::span<const float> samples, int onset, int earliest) const noexcept
{
    const int first = std::max(onset - reach, std::max(earliest, 0) + lead);
    const int last = std::min<int>(onset + reach, static_cast<int>(std::ssize(samples)) - length + lead);
    if (count == 0 || onset < first || onset > last || outOfQuiet(samples, onset))
        return onset;
    double best = -1.0;
    double atOnset = -1.0;
    int placed = onset;
    for (std::size_t i = 0; i < count; ++i) {
        const auto attack = std::span<const float>(attacks).subspan(i * static_cast<std::size_t>(length),
                                                                    static_cast<std::size_t>(length));
        atOnset = std::max(atOnset, match(samples, onset - lead, attack));
        for (int at = first; at <= last; ++at)
            if (const double correlation = match(samples, at - lead, attack); correlation > best) {
                best = correlation;
                placed = at;
            }
    }
    return best >= closeMatch && best - atOnset >= clearGain ? placed : onset;
}

bool LaneAttacks::outOfQuiet(std::span<const float> samples, int onset) const noexcept
{
    if (onset - quietFrom < 0 || onset - lead + length > std::ssize(samples))
        return false;
    const float peak = peakAbsIn(samples, onset, onset - lead + length);
    return peak > 0.0f && peakAbsIn(samples, onset - quietFrom, onset - quietTo) < quietShare * peak;
}

/// The normalised correlation of the samples from `start` with a kept attack, which has unit energy.
double LaneAttacks::match(std::span<const float> samples, int start, std::span<const float> attack) const noexcept
{
    double product = 0.0;
    double energy = 0.0;
    for (int i = 0; i < length; ++i) {
        const double sample = samples[static_cast<std::size_t>(start + i)];
        product += sample * attack[static_cast<std::size_t>(i)];
        energy += sample * sample;
    }
    return energy > 0.0 ? product / std::sqrt(energy) : 0.0;
}

} // namespace bt6::dsp
