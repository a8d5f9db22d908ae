/*
 * Resamples two independent channels between whole-number rates, counting per channel what was fed
 * and what was taken. Callers configure first, ask inputNeeded for the shortfall, feed that much
 * sound or silence, then take. Finished output waits in a queue, and readIndex marks how far it
 * has been read.
 */
#include "dsp/resample/StereoResampler.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace bt6::dsp {

int wholeRate(double rate) noexcept
{
    constexpr double largestRate = std::numeric_limits<int>::max();
    return rate >= 1.0 ? static_cast<int>(std::round(std::min(rate, largestRate))) : 1;
}

void StereoResampler::configure(double fromRate, double toRate)
{
    const int source = wholeRate(fromRate);
    const int target = wholeRate(toRate);
    const int taps = resampleTapCount(source, target);
    from = source;
    to = target;
    half = taps / 2;
    for (Channel& channel : channels) {
        channel = {};
        channel.resampler.emplace(source, target, taps);
    }
}

std::int64_t StereoResampler::inputNeeded(int channel, std::int64_t count) const noexcept
{
    const Channel& state = channels[channel];
    // Output n lies at input n * from / to and its filter reaches half samples further. At 44100
    // to 48000 with half 16 and a fresh channel, 480 outputs need 479 * 44100 / 48000 = 440, plus
    // 17, so 457.
    return std::max<std::int64_t>(0, (state.taken + count - 1) * from / to + half + 1 - state.fed);
}

void StereoResampler::feed(int channel, std::span<const float> input)
{
    Channel& state = channels[channel];
    state.resampler->process(input, state.queue);
    state.fed += std::ssize(input);
}

void StereoResampler::feedSilence(int channel, std::int64_t count)
{
    if (count > 0)
        feed(channel, std::vector<float>(count));
}

void StereoResampler::take(int channel, std::span<float> output)
{
    constexpr std::size_t compactAfter = 65536;

    Channel& state = channels[channel];
    const std::size_t ready = std::min(output.size(), state.queue.size() - state.readIndex);
    std::fill(std::copy_n(state.queue.begin() + state.readIndex, ready, output.begin()), output.end(), 0.0f);
    state.readIndex += ready;
    state.taken += std::ssize(output);

    // Erasing waits until the read part outweighs the unread rest, so an erase moves fewer samples
    // than it drops.
    if (state.readIndex > compactAfter && state.queue.size() < 2 * state.readIndex) {
        state.queue.erase(state.queue.begin(), state.queue.begin() + state.readIndex);
        state.readIndex = 0;
    }
}

} // namespace bt6::dsp
