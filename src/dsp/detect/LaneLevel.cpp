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

} // namespace bt6::dsp
