#include "dsp/reverb/PreDelay.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace bt6::reverb {
namespace {

constexpr float maxDelayMs = 120.0f;
constexpr float fadeSeconds = 0.01f;

std::size_t samplesIn(float ms, double sampleRate) noexcept
{
    return static_cast<std::size_t>(std::lround(ms * sampleRate / 1000.0));
}

/// In the convolver, one such sample would spoil the output for the whole length of the impulse.
float finiteOrZero(float sample) noexcept
{
    return std::isfinite(sample) ? sample : 0.0f;
}

} // namespace

void PreDelay::prepare(double rate)
{
    sampleRate = rate;
    maxDelay = samplesIn(maxDelayMs, rate);
    targetDelay = std::min(targetDelay, maxDelay);
    fadeLength = std::max(1, static_cast<int>(std::lround(rate * fadeSeconds)));
    mask = std::bit_ceil(maxDelay + 1) - 1;
    for (auto& line : lines)
        line.resize(mask + 1);
    reset();
}

void PreDelay::reset() noexcept
{
    for (auto& line : lines)
        std::ranges::fill(line, 0.0f);
    writePosition = 0;
    tapCount = 0;
    fadeLeft = 0;
    delay = targetDelay;
}

void PreDelay::setDelayMs(float ms) noexcept
{
    targetDelay = std::min(maxDelay, samplesIn(std::clamp(ms, 0.0f, maxDelayMs), sampleRate));
    if (targetDelay != delay && tapCount < taps.size())
        startFade();
}

void PreDelay::startFade() noexcept
{
    // What is audible now is frozen into the taps. With no fade running, that is the present delay alone.
    const float progress = static_cast<float>(fadeLength - fadeLeft) / static_cast<float>(fadeLength);
    for (Tap& tap : std::span(taps).first(tapCount))
        tap.weight *= 1.0f - progress;
    taps[tapCount++] = {delay, progress};
    delay = targetDelay;
    fadeLeft = fadeLength;
}

float PreDelay::read(const std::vector<float>& line) const noexcept
{
    const float wanted = line[(writePosition - delay) & mask];
    if (fadeLeft == 0)
        return wanted;
    float leaving = 0.0f;
    for (const Tap& tap : std::span(taps).first(tapCount))
        leaving += tap.weight * line[(writePosition - tap.delay) & mask];
    return leaving +
           (wanted - leaving) * static_cast<float>(fadeLength - fadeLeft + 1) / static_cast<float>(fadeLength);
}

void PreDelay::process(std::span<const float> inLeft, std::span<const float> inRight, float* outLeft,
                       float* outRight) noexcept
{
    for (std::size_t i = 0; i < inLeft.size(); ++i, ++writePosition) {
        if (fadeLeft == 0 && delay != targetDelay)
            startFade();
        lines[0][writePosition & mask] = finiteOrZero(inLeft[i]);
        lines[1][writePosition & mask] = finiteOrZero(inRight[i]);
        outLeft[i] = read(lines[0]);
        outRight[i] = read(lines[1]);
        if (fadeLeft > 0 && --fadeLeft == 0)
            tapCount = 0;
    }
}

} // namespace bt6::reverb
