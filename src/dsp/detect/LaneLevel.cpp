#include "dsp/detect/LaneLevel.h"

#include "dsp/math/Decibels.h"

#include <algorithm>

namespace bt6::dsp {

namespace {

constexpr double holdSeconds = 2.0;
constexpr double releaseDbPerSecond = 0.1;

} // namespace

void LaneLevel::hear(std::int64_t position, float peak) noexcept
{
    if (firstHeard == notHeard)
        firstHeard = position;
    if (peak >= at(position))
        loudest = {peak, position};
}

float LaneLevel::at(std::int64_t position, float peak) const noexcept
{
    const double age = sampleRate > 0.0f ? static_cast<double>(position - loudest.position) / sampleRate : 0.0;
    if (age <= holdSeconds)
        return std::max(peak, loudest.peak);
    const double releaseDb = releaseDbPerSecond * (age - holdSeconds);
    return std::max(peak, loudest.peak * static_cast<float>(dbToGain(-releaseDb)));
}

double LaneLevel::secondsHeard(std::int64_t position) const noexcept
{
    if (firstHeard == notHeard || sampleRate <= 0.0f || position <= firstHeard)
        return 0.0;
    return static_cast<double>(position - firstHeard) / sampleRate;
}

} // namespace bt6::dsp
