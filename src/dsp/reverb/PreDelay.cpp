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
    if (!linesClear)
        for (auto& line : lines)
            std::ranges::fill(line, 0.0f);
    linesClear = true;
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
    linesClear = linesClear && inLeft.empty();
    for (std::size_t i = 0; i < inLeft.size();) {
        if (fadeLeft == 0 && delay == targetDelay) {
            i += steadyRun(inLeft.subspan(i), inRight.subspan(i), outLeft + i, outRight + i);
        } else {
            fadeStep(inLeft[i], inRight[i], outLeft[i], outRight[i]);
            ++i;
        }
    }
}

std::size_t PreDelay::steadyRun(std::span<const float> inLeft, std::span<const float> inRight, float* outLeft,
                                float* outRight) noexcept
{
    // Written whole before it is read: a sample of the run is read back only after the delay, and no later sample of
    // the run reaches its place in the line again, as the run is no longer than the line less the delay.
    const std::size_t lineLength = mask + 1;
    const std::size_t count = std::min(inLeft.size(), lineLength - delay);
    for (std::size_t channel = 0; channel < 2; ++channel) {
        const float* in = (channel == 0 ? inLeft : inRight).data();
        float* out = channel == 0 ? outLeft : outRight;
        float* line = lines[channel].data();
        for (std::size_t done = 0; done < count;) {
            const std::size_t at = (writePosition + done) & mask;
            const std::size_t n = std::min(count - done, lineLength - at);
            std::transform(in + done, in + done + n, line + at, finiteOrZero);
            done += n;
        }
        for (std::size_t done = 0; done < count;) {
            const std::size_t from = (writePosition + done - delay) & mask;
            const std::size_t n = std::min(count - done, lineLength - from);
            std::copy_n(line + from, n, out + done);
            done += n;
        }
    }
    writePosition += count;
    return count;
}

void PreDelay::fadeStep(float inLeft, float inRight, float& outLeft, float& outRight) noexcept
{
    if (fadeLeft == 0 && delay != targetDelay)
        startFade();
    lines[0][writePosition & mask] = finiteOrZero(inLeft);
    lines[1][writePosition & mask] = finiteOrZero(inRight);
    outLeft = read(lines[0]);
    outRight = read(lines[1]);
    if (fadeLeft > 0 && --fadeLeft == 0)
        tapCount = 0;
    ++writePosition;
}

} // namespace bt6::reverb
