/*
 * Produces one gain per frame from a phase and a position that runs on across blocks. Either fade
 * starts from the last gain rendered, so turning one round midway makes no jump.
 */
#include "engine/mix/OutputFade.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace bt6::engine {
namespace {

/// From 0 to 1 as `step` goes from 0 to `steps`.
float halfCosine(std::int64_t step, std::int64_t steps) noexcept
{
    return 0.5f * (1.0f - std::cos(std::numbers::pi_v<float> * static_cast<float>(step) / static_cast<float>(steps)));
}

} // namespace

void OutputFade::fadeOut(std::int64_t end, int fadeFrames) noexcept
{
    phase = Phase::Out;
    startGain = gain;
    length = std::max(1, fadeFrames);
    position = 0;
    endPosition = end;
}

void OutputFade::fadeIn() noexcept
{
    // Calling this again does not restart a fade-in, which takes its `length` from the fade-out
    // before it.
    if (phase != Phase::Out)
        return;
    phase = Phase::In;
    startGain = gain;
    position = 0;
}

void OutputFade::render(std::span<float> gains) noexcept
{
    for (float& frameGain : gains)
        frameGain = gain = phase == Phase::Out ? nextOut() : nextIn();
}

float OutputFade::nextOut() noexcept
{
    const auto frame = position++;
    // With an end of 1000 and 256 fade frames, frame 744 takes step 1 and frame 999 step 256,
    // which is silence. An end of 100 shortens the fade to 100 steps.
    const auto fadeStart = std::max<std::int64_t>(0, endPosition - length);
    // Returning here also keeps the step count below from being 0.
    if (frame >= endPosition)
        return 0.0f;
    return frame < fadeStart ? startGain
                             : startGain * (1.0f - halfCosine(frame - fadeStart + 1, endPosition - fadeStart));
}

float OutputFade::nextIn() noexcept
{
    if (phase == Phase::In && ++position < length)
        return startGain + (1.0f - startGain) * halfCosine(position, length);
    phase = Phase::Off;
    return 1.0f;
}

} // namespace bt6::engine
