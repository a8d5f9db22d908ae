/*
 * Checks sample-rate conversion from whole buffers down to single kernel rows, without stored
 * reference data. Converted tones are measured against the same tone made directly at the target
 * rate, streamed output must equal one-shot output exactly, and the Lagrange converter has to
 * reproduce a polynomial. Tone comparisons leave out the ends of the output, where the filter
 * reaches past the input.
 */
#include "dsp/resample/Resampler.h"

#include "dsp/resample/InterpKernel.h"
#include "dsp/resample/LagrangeRateConverter.h"
#include "dsp/resample/WholeBufferConversion.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <future>

namespace bt6::dsp {
namespace {

using test::Signal;

constexpr std::pair<int, int> ratePairs[]{{44100, 48000}, {96000, 44100}, {44100, 96001}, {192000, 48000}};

// Needs at least 600 samples, since the unsigned subtraction would wrap below that. The result
// points into the caller's signal, so a temporary passed here lives just long enough for the one
// statement.
std::span<const float> middle(std::span<const float> signal)
{
    return signal.subspan(300, signal.size() - 600);
}

// Channel 1 is inverted, so that a converter that mixes up its channels is caught.
juce::AudioBuffer<float> bufferOf(const Signal& signal, int channels)
{
    juce::AudioBuffer<float> buffer(channels, static_cast<int>(signal.size()));
    for (int channel = 0; channel < channels; ++channel)
        buffer.copyFrom(channel, 0, signal.data(), buffer.getNumSamples(), channel == 1 ? -1.0f : 1.0f);
    return buffer;
}

TEST(Resampler, KeepsAToneInLevelAndPhase)
{
    for (const auto& [from, to] : ratePairs) {
        const auto output = resampleBuffer(test::sine(5000, 9000.0, from), from, to);
        // The length rounds up: 5000 samples from 96000 to 44100 make 2296.875, hence 2297.
        ASSERT_EQ(output.size(), std::ceil(5000.0 * to / from));
        EXPECT_LT(test::errorDb(middle(output), middle(test::sine(output.size(), 9000.0, to))), -85.0) << to;
    }
    const auto input = test::noise(100);
    EXPECT_EQ(resampleBuffer(input, 48000, 48000), input);
}

TEST(Resampler, RemovesWhatWouldAlias)
{
    EXPECT_EQ(resampleTapCount(96000, 44100), 140);
    EXPECT_EQ(resampleTapCount(768000, 8000), 512);
    // 26 kHz lies above the 22.05 kHz limit of the output and would fold down to 18.1 kHz if it
    // were not filtered out first.
    EXPECT_LT(test::rmsDb(middle(resampleBuffer(test::sine(9000, 26000.0, 96000), 96000, 44100))), -85.0);
}

TEST(Resampler, StreamEqualsOneShotAtAnyBlockSize)
{
    const auto input = test::noise(3000);
    for (const auto& [from, to] : ratePairs) {
        for (const std::size_t block : {1, 75, 1000}) {
            Resampler resampler(from, to, resampleTapCount(from, to));
            Signal output;
            for (std::size_t start = 0; start < input.size(); start += block)
                resampler.process(std::span(input).subspan(start, block), output);
            // Flushing comes last, as it gives the outputs that were still waiting for later
            // input; without it the stream would end short.
            resampler.flush(output);
            EXPECT_EQ(output, resampleBuffer(input, from, to)) << to << ", " << block;
        }
    }
}

TEST(Resampler, PrimedStreamContinuesAnotherSeamlessly)
{
    // 44100 to 48000 reduces to 147 to 160, so input 588 falls exactly on output 640 and a second
    // stream can start there. Priming hands it the 64 inputs before that point, as many as its
    // filter has taps.
    const auto input = test::noise(147 * 10);
    const auto whole = resampleBuffer(input, 44100, 48000);

    Resampler resampler(44100, 48000, 64);
    resampler.prime(std::span(input).first(147 * 4).last(64));
    auto tail = resampler.process(std::span(input).subspan(147 * 4));
    resampler.flush(tail);
    EXPECT_EQ(tail, Signal(whole.begin() + 160 * 4, whole.end()));
}

TEST(Resampler, ThreadsShareOneTable)
{
    const auto fetch = [] { return kernelTableFor(997, 1009, 64, true); };
    // The async policy forces a second thread; the default one could put the fetch off until
    // get().
    auto other = std::async(std::launch::async, fetch);
    const auto mine = fetch();
    EXPECT_EQ(mine, other.get());
}

TEST(LagrangeRateConverter, IsExactForAQuarticAcrossSlicesAndSeeks)
{
    const auto quartic = [](double x) { return static_cast<float>(std::pow(x / 50.0 - 1.0, 4) - x / 100.0); };
    Signal input;
    for (int i = 0; i < 100; ++i)
        input.push_back(quartic(i));

    for (const int to : {48000, 44101}) {
        LagrangeRateConverter converter;
        converter.configure(44100, to);
        // seek tells where in the input the window for output 10 begins, and each process call
        // returns how far to move it for the next slice.
        auto window = std::span<const float>(input).subspan(converter.seek(10));
        for (int first = 10; first < 80; first += 7) {
            std::array<float, 7> slice;
            window = window.subspan(converter.process(window, slice));
            for (int i = 0; i < 7; ++i)
                EXPECT_NEAR(slice[i], quartic((first + i) * 44100.0 / to), 1e-6f) << to << ", " << first + i;
        }
    }
}

TEST(WholeBufferConversion, ConvertsTwoChannelsAcrossSlices)
{
    const auto tone = test::sine(160000, 500.0, 48000);
    const auto expected = test::sine(147000, 500.0, 44100, -1.0f);
    for (const auto convert : {resampleWholeBuffer, lagrangeResampleWholeBuffer}) {
        juce::AudioBuffer<float> output;
        EXPECT_FALSE(convert(bufferOf(tone, 1), 48000.0, 48000.0, output, nullptr));
        EXPECT_EQ(output.getNumSamples(), 0);

        ASSERT_TRUE(convert(bufferOf(tone, 3), 48000.0, 44100.0, output, nullptr));
        ASSERT_EQ(output.getNumChannels(), 2);
        const std::span right(output.getReadPointer(1), output.getNumSamples());
        EXPECT_LT(test::errorDb(middle(right), middle(expected)), -85.0);

        ASSERT_TRUE(convert(bufferOf({1.0f}, 1), 96000.0, 44100.0, output, nullptr));
        EXPECT_EQ(output.getNumSamples(), 1);
    }
}

TEST(WholeBufferConversion, WritesNothingOnceCancelled)
{
    const std::atomic<bool> cancel{true};
    auto output = bufferOf(Signal(441, 0.25f), 1);
    // True comes back although nothing was converted, so the return value alone does not tell a
    // caller that output is new.
    EXPECT_TRUE(resampleWholeBuffer(bufferOf(Signal(480, 1.0f), 1), 48000.0, 44100.0, output, &cancel));
    EXPECT_EQ(output.getSample(0, 200), 0.25f);
}

TEST(InterpKernel, ReadsBetweenSamples)
{
    const auto tone = test::sine(200, 3000.0, 48000);
    const auto fourTimesFiner = test::sine(800, 3000.0, 192000);
    EXPECT_NEAR(interpolateAt(tone, 100.25), fourTimesFiner[401], 1e-4f);
    EXPECT_EQ(interpolateAt(tone, 1e9), tone.back());

    for (const bool wide : {false, true}) {
        const auto& table = interpKernel(wide);
        const auto row = table.row(384);
        EXPECT_EQ(row.size(), wide ? 64u : 32u);
        // Row 384 reads three quarters of the way from sample 100 to 101, which is sample 403 of
        // the finer tone.
        EXPECT_NEAR(std::inner_product(row.begin(), row.end(), tone.begin() + 101 - table.half, 0.0),
                    fourTimesFiner[403], 1e-4);
    }
}

} // namespace
} // namespace bt6::dsp
