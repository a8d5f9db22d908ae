/*
 * Checks the rate conversions on either side of the model by comparing their output with tones
 * computed at the expected position. A wrong delay shows up as a large error even when the sound
 * itself is right. The converters keep history between calls, so the tests also cover uneven
 * blocks, skipped stretches and the way into silence.
 */
#include "models/ModelFixtures.h"
#include "models/lanemodel/ToRate44k.h"
#include "models/stemworker/FirFilter.h"
#include "models/stemworker/StemResampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace bt6::kitsense {
namespace {

using namespace test;

/// A 5 kHz sine, sampled `step` input samples apart from input sample `first` on.
Signal toneAt(std::size_t length, double first, double step, double inputRate, double gain = 1.0)
{
    Signal tone(length);
    // Position is counted in input samples, so a delay is simply subtracted from `first`. For
    // output at another rate, `step` is the input rate divided by the output rate.
    for (std::size_t i = 0; i < length; ++i)
        tone[i] = static_cast<float>(gain * std::sin(2.0 * std::numbers::pi * 5000.0 * (first + i * step) / inputRate));
    return tone;
}

TEST(StemResampler, DelaysAToneByAHundredFramesAndRestsInSilence)
{
    constexpr double step = 48000.0 / 44100.0;
    const Signal tone = toneAt(3000, 0.0, 1.0, 48000.0), silence(3000);
    Signal left(2000), right(2000);
    float* outputs[] = {left.data(), right.data()};
    StemResampler resampler(1);

    const float* sounding[] = {tone.data(), silence.data()};
    // 2000 frames at 48000 / 44100 input samples each advance by 2176.87, of which the whole
    // samples are consumed and the fraction is carried.
    EXPECT_EQ(resampler.processAll(step, sounding, outputs, 2000), 2176);
    // The kernel's zero crossings are 0.99 frames apart, and so is its gain.
    EXPECT_LT(errorDb(std::span(left).last(1700), toneAt(1700, 300 * step - 100.0, step, 48000.0, 0.99)), -70.0);
    EXPECT_EQ(peak(right), 0.0f);
    // The right channel is silent throughout, yet the count hardly moves: a frame is silent only
    // if both channels are.
    EXPECT_EQ(resampler.silentFrames(), 1u);

    const float* silent[] = {silence.data(), silence.data()};
    resampler.processAll(step, silent, outputs, 2000);
    // The tone stays within the kernel's reach for 200 more input samples, about 184 output
    // frames, so the rest begins only after that.
    EXPECT_NEAR(resampler.silentFrames(), 2000 - 200 / step, 3);
}

// Stems that come late are thrown away unmade: what follows them is the same to the bit as after making them.
TEST(StemResampler, SkippingFramesLeavesItAsMakingThemWould)
{
    const Signal tone = toneAt(40000, 0.0, 1.0, 44100.0), other = noise(40000, 3);
    // The two pairs hold the same signals in opposite order, so mixing up stems or sides would
    // change the result.
    const float* inputs[] = {tone.data(), other.data(), other.data(), tone.data()};
    for (const auto& [step, skipped] : {std::pair{44100.0 / 96000.0, 3000}, {44100.0 / 96000.0, 150},
                                        {44100.0 / 48000.0, 5000}, {1.0 / 4.0, 37}}) {
        SCOPED_TRACE(testing::Message() << step << " " << skipped);
        StemResampler made(2), unmade(2);
        std::vector<Signal> first(4, Signal(static_cast<std::size_t>(skipped))), after(4, Signal(4000)),
            afterUnmade = after;
        const auto pointers = [](std::vector<Signal>& channels) {
            std::vector<float*> list;
            for (Signal& channel : channels)
                list.push_back(channel.data());
            return list;
        };
        const auto from = [&](int frame) {
            std::vector<const float*> list;
            for (const float* input : inputs)
                list.push_back(input + frame);
            return list;
        };

        // The list that `pointers` returns is a temporary, which lives until the call has ended.
        // The buffers it points to belong to `first`.
        const int consumed = made.processAll(step, inputs, pointers(first).data(), skipped);
        // The comparison below reads both from `consumed` on, so it means nothing unless the skip
        // advances the input equally far.
        ASSERT_EQ(unmade.skipAll(step, skipped), consumed);
        // A short skip consumes less than a full history: 37 frames at a step of 1/4 take about 9
        // samples. Without the minimum the pointer would start before the input.
        const int kept = std::min(consumed, StemResampler::historyFrames);
        unmade.remember(from(consumed - kept).data(), kept);

        EXPECT_EQ(made.processAll(step, from(consumed).data(), pointers(after).data(), 4000),
                  unmade.processAll(step, from(consumed).data(), pointers(afterUnmade).data(), 4000));
        EXPECT_EQ(after, afterUnmade);
        // Two silent results would be equal as well, so this shows that there was something to
        // compare.
        EXPECT_GT(peak(after[0]), 0.5f);
    }
}

TEST(FirFilter, PassesTheAudibleBandStopsWhatWouldAliasAndRingsOut)
{
    EXPECT_TRUE(designAntiAliasFilter(44101.0).empty());
    // The length grows with the rate, so the filter spans about 2 ms at either rate. Just above
    // 44100 Hz there are no taps at all.
    EXPECT_EQ(designAntiAliasFilter(48000.0).size(), 97u);
    EXPECT_EQ(designAntiAliasFilter(88200.0).size(), 177u);

    const Signal taps = designAntiAliasFilter(96000.0);
    FirFilter filter;
    filter.prepare(taps, 9600);
    for (const auto& [hz, gain] : {std::pair{18000.0, 1.0}, {22050.0, 0.0}}) {
        Signal signal = sine(9600, hz, 96000.0);
        // Input and output are the same buffer, so the filter must not read a sample that it has
        // already overwritten.
        filter.process(signal.data(), signal.data(), 9600);
        EXPECT_NEAR(amplitudeAt(signal, hz, 96000.0), gain, 1e-3);
    }

    // Clears what the sines left in the history, which would otherwise be added to the impulse
    // response.
    filter.reset();
    Signal response(250), expected = taps;
    expected.resize(250);
    // A single one returns the taps in order, followed by zeros. The input is silent after the
    // first sample, but a block may be skipped only once the last tap is out, and that happens for
    // one block of the five.
    response[0] = 1.0f;
    for (int at = 0; at < 250; at += 50)
        filter.process(&response[at], &response[at], 50);
    EXPECT_EQ(response, expected);
    EXPECT_EQ(filter.skippedBlocks(), 1u);
}

TEST(ToRate44k, StartsAtInputSample24WhateverTheBlocks)
{
    for (const double rate : {22050.0, 48000.0, 192000.0}) {
        const Signal tone = toneAt(9000, 0.0, 1.0, rate);
        ToRate44k resampler(rate, 100, 1);
        Signal converted;
        // The block sizes run 1, 7, 49, 40, 78 and so on. As 101 is prime, the remainder is never
        // zero, and it never exceeds the 100 that the converter was made for.
        for (int at = 0, count = 1; at + count <= 9000; at += count, count = count * 7 % 101) {
            const float* input = &tone[at];
            const int made = resampler.process(&input, count);
            converted.insert(converted.end(), resampler.outputs()[0], resampler.outputs()[0] + made);
        }
        // The output is measured in input samples. It falls short of 9000 by the kernel's reach
        // and by a last block that no longer fits.
        EXPECT_NEAR(converted.size() * rate / 44100.0, 8900, 60);
        EXPECT_LT(errorDb(converted, toneAt(converted.size(), 24.0, rate / 44100.0, rate)), -65.0) << rate;
    }
    // 441 frames at 44100 Hz are 480 samples at 48000 Hz, and the start at sample 24 makes 504.
    EXPECT_EQ(ToRate44k(48000.0, 1, 1).hostSampleOf(441), 504);
}

} // namespace
} // namespace bt6::kitsense
