/*
 * Converts up to two channels of a whole buffer from one rate to another, with two kinds of
 * converter behind one slicing loop. Each entry point turns down equal rates, configures its
 * converter and gives convertInSlices a callback that reads a channel's unread input and fills one
 * slice. The converters keep their state per channel from slice to slice, so the slices of a
 * channel must be converted in order.
 */
#include "dsp/resample/WholeBufferConversion.h"

#include "dsp/resample/LagrangeRateConverter.h"
#include "dsp/resample/StereoResampler.h"

#include <algorithm>
#include <cmath>

namespace bt6::dsp {

namespace {

constexpr int sliceLength = 65536;
constexpr int channelCount = StereoResampler::channelCount;

bool areSameRate(double fromRate, double toRate) noexcept
{
    // The comparison is relative: 48000 against 48000.00001 differs by about 2e-10 and counts as
    // equal.
    return std::abs(fromRate / toRate - 1.0) < 1e-9;
}

/// Sizes the output and fills it slice by slice. `convert(channel, unread input, slice)` returns the input it used up.
template <typename Convert>
void convertInSlices(const juce::AudioBuffer<float>& input, double ratio, juce::AudioBuffer<float>& output,
                     const std::atomic<bool>* cancel, Convert convert)
{
    const int channels = std::min(input.getNumChannels(), channelCount);
    // From 48000 to 44100 the ratio is about 1.088, so 48000 input samples give 44100. Even an
    // empty input yields one sample.
    const int length = std::max(1, static_cast<int>(std::llround(input.getNumSamples() / ratio)));
    output.setSize(channels, length);

    std::array<std::span<const float>, channelCount> unread;
    for (int channel = 0; channel < channels; ++channel)
        unread[channel] = std::span(input.getReadPointer(channel), input.getNumSamples());

    // The flag is looked at once per slice. After a cancel the slices not reached stay unwritten,
    // and setSize was not asked to clear them.
    for (int done = 0; done < length && (cancel == nullptr || !cancel->load());) {
        const int count = std::min(sliceLength, length - done);
        for (int channel = 0; channel < channels; ++channel) {
            auto& rest = unread[channel];
            const std::size_t used = convert(channel, rest, std::span(output.getWritePointer(channel, done), count));
            rest = rest.subspan(std::min(used, rest.size()));
        }
        done += count;
    }
}

} // namespace

bool resampleWholeBuffer(const juce::AudioBuffer<float>& input, double fromRate, double toRate,
                         juce::AudioBuffer<float>& output, const std::atomic<bool>* cancel)
{
    if (areSameRate(fromRate, toRate))
        return false;

    StereoResampler resampler;
    resampler.configure(fromRate, toRate);
    convertInSlices(input, fromRate / toRate, output, cancel,
                    [&](int channel, std::span<const float> unread, std::span<float> slice) {
                        const std::int64_t needed = resampler.inputNeeded(channel, std::ssize(slice));
                        // Near the end of the track the filter still wants samples past the last
                        // one. Silence makes up the difference, so the final slice can be taken at
                        // its full length.
                        const std::int64_t available = std::min<std::int64_t>(needed, std::ssize(unread));
                        resampler.feed(channel, unread.first(available));
                        resampler.feedSilence(channel, needed - available);
                        resampler.take(channel, slice);
                        return available;
                    });
    return true;
}

bool lagrangeResampleWholeBuffer(const juce::AudioBuffer<float>& input, double fromRate, double toRate,
                                 juce::AudioBuffer<float>& output, const std::atomic<bool>* cancel)
{
    if (areSameRate(fromRate, toRate))
        return false;

    std::array<LagrangeRateConverter, channelCount> converters;
    for (auto& converter : converters)
        converter.configure(wholeRate(fromRate), wholeRate(toRate));
    convertInSlices(input, fromRate / toRate, output, cancel,
                    [&](int channel, std::span<const float> unread, std::span<float> slice) {
                        return converters[channel].process(unread, slice);
                    });
    return true;
}

} // namespace bt6::dsp
