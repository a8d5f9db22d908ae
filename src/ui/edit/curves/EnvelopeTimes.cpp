/*
 * Keeps an envelope's times within their limits, measures the sample's outline and works out how
 * much time the panel spans.
 */
#include "ui/edit/curves/EnvelopeTimes.h"

#include <algorithm>
#include <cmath>

namespace bt6::ui::edit {
namespace {

constexpr double envelopeShareOfWidth = 0.92;

double sampleSeconds(const EnvelopeTimes& times) noexcept
{
    return times.referenceSeconds > 0.0 ? times.referenceSeconds : 1.0;
}

} // namespace

void EnvelopeTimes::set(double attack, double hold, double release) noexcept
{
    enabled = !(attack < 0.0);
    attackMs = enabled ? std::clamp(attack, 0.0, longestAttackMs) : 0.0;
    holdMs = enabled ? std::clamp(hold, 0.0, longestHoldMs) : 0.0;
    releaseMs = enabled ? std::clamp(release, shortestReleaseMs, longestReleaseMs) : shortestReleaseMs;
}

void EnvelopeTimes::enableDefault() noexcept
{
    // A sample of 2.5 s gives a hold of 2500 ms; one longer than 10 s is held for the 10000 ms
    // limit that set() applies.
    if (!enabled)
        set(0.0, sampleSeconds(*this) * 1000.0, shortestReleaseMs);
}

void EnvelopeTimes::setOutline(std::vector<float> levels, double seconds)
{
    peaks = std::move(levels);
    referenceSeconds = std::max(seconds, 0.0);
    peakMax = 0.0f;
    for (const float peak : peaks)
        if (std::isfinite(peak))
            peakMax = std::max(peakMax, peak);
}

double envelopeDisplaySeconds(const EnvelopeTimes& times) noexcept
{
    const double envelopeSeconds = times.enabled ? (times.attackMs + times.holdMs + times.releaseMs) * 0.001 : 0.0;
    // The envelope fills at most 92% of the width: 1839 ms of hold and 1 ms of release over a 1 s
    // sample give 1.84 / 0.92 = 2 s.
    return std::max(envelopeSeconds / envelopeShareOfWidth, sampleSeconds(times));
}

} // namespace bt6::ui::edit
