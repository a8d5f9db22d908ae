#include "dsp/resample/StereoDecimator.h"

#include "dsp/resample/Resampler.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>

namespace bt6::dsp {
namespace {

using test::Signal;

TEST(Decimator, BringsEveryRateUnder50kHz)
{
    for (const auto& [rate, factor] : {std::pair{50000.0f, 1}, {88200.0f, 2}, {192000.0f, 4}, {768000.0f, 8}})
        EXPECT_EQ(analysisDecimation(rate), factor);
}

TEST(Decimator, EqualsTheResamplerAndTakesAShortGapAsSilence)
{
    auto input = test::noise(1000);
    std::fill_n(input.begin() + 500, 25, 0.0f);
    auto expected = resampleBuffer(input, 96000, 48000);
    expected.resize(468);

    StereoDecimator decimator;
    decimator.configure(96000.0f, 2, 64);
    Signal output;
    for (int start = 0; start < 1000; start += 25) {
        if (start == 500)
            continue;
        const auto block = std::span(input).subspan(start, 25);
        decimator.seek(start);
        const auto result = decimator.process(block, block);
        EXPECT_EQ(result.firstIndex, std::ssize(output));
        output.insert(output.end(), result.right.begin(), result.right.end());
    }
    EXPECT_EQ(output, expected);
}

TEST(Decimator, BackwardSeekForgetsTheInput)
{
    StereoDecimator decimator;
    decimator.configure(192000.0f, 4, 400);
    const auto loud = test::noise(400);
    const Signal silence(400);
    decimator.process(loud, loud);
    decimator.seek(7);

    const auto result = decimator.process(silence, silence);
    EXPECT_EQ(result.firstIndex, 2);
    EXPECT_EQ(result.left.size(), 68u);
    EXPECT_EQ(test::peak(result.left), 0.0f);
}

// Pushes, resets and seeks in a random order, at several factors, filter lengths and block limits, against a decimator
// configured anew at each reset, whose ring is all +0: what a reset leaves in the ring is never heard, before or after
// the ring wraps, and at negative positions too.
TEST(Decimator, AfterAResetGivesWhatANewDecimatorGives)
{
    struct Case {
        int factor, taps;
        std::int64_t maxBlock;
    };
    for (const auto& [factor, taps, maxBlock] : {Case{2, 33, 64}, Case{4, 100, 64}, Case{8, 64, 512}}) {
        Decimator reused, fresh;
        reused.configure(factor, taps, maxBlock);
        fresh.configure(factor, taps, maxBlock);
        std::mt19937 random(static_cast<unsigned>(factor * taps));
        std::uniform_real_distribution<float> sample(-1.0f, 1.0f);
        Signal block, given(static_cast<std::size_t>(maxBlock)), expected(given.size());
        int outputs = 0;
        for (int step = 0; step < 4000; ++step) {
            const auto choice = random() % 100;
            if (choice < 5) {
                const auto position = static_cast<std::int64_t>(random() % 20000) - 2000;
                reused.reset(position);
                fresh.configure(factor, taps, maxBlock);
                fresh.reset(position);
                continue;
            }
            if (choice < 8) { // a gap short enough to be heard as silence
                const auto position = reused.inputPosition() + static_cast<std::int64_t>(random() % (taps / 2));
                reused.seek(position);
                fresh.seek(position);
                continue;
            }
            block.resize(1 + random() % static_cast<std::uint32_t>(maxBlock));
            for (float& x : block)
                x = sample(random);
            const auto got = reused.push(block, given);
            const auto want = fresh.push(block, expected);
            ASSERT_EQ(got.count, want.count) << factor << ", step " << step;
            ASSERT_EQ(got.firstIndex, want.firstIndex) << factor << ", step " << step;
            for (int i = 0; i < got.count; ++i)
                ASSERT_EQ(std::bit_cast<std::uint32_t>(given[static_cast<std::size_t>(i)]),
                          std::bit_cast<std::uint32_t>(expected[static_cast<std::size_t>(i)]))
                    << factor << ", step " << step << ", output " << i;
            outputs += got.count;
        }
        EXPECT_GT(outputs, 10000) << factor;
    }
}

TEST(Decimator, AnalysisSignalIsMonoOneSampleLateAndOverFullScaleAsItIs)
{
    // A frame 6 dB over full scale comes through whole; one beyond 24 dB over is held there, and what is not a number
    // is silence.
    const float inf = std::numeric_limits<float>::infinity();
    const auto frames = std::array{0.5f, 0.5f, 2.0f, -0.5f, 100.0f, -0.4f, std::nanf(""), 0.4f, -inf, inf, 0.2f, 0.4f};
    const auto signal = StereoDecimator::run(frames, 40, 44100.0f, 1);
    EXPECT_EQ(signal.samples, (Signal{0.0f, 0.5f, 0.75f, 0.5f * (15.848932f - 0.4f), 0.2f, 0.0f}));
    EXPECT_EQ(signal.firstIndex, 40);
}

/// Interleaves two channels of equal length.
Signal interleaved(std::span<const float> left, std::span<const float> right)
{
    Signal frames;
    for (std::size_t i = 0; i < left.size(); ++i)
        frames.insert(frames.end(), {left[i], right[i]});
    return frames;
}

// A drum on one channel alone, or on both in opposite phase, is heard whole; from its first few frames on, and again
// from the first frame of a stroke after a silence; at any block length.
TEST(Decimator, AnalysisSignalHearsADrumThatTheMeanWouldHalveOrCancel)
{
    auto drum = test::decayingNoise(3000);
    std::fill_n(drum.begin() + 1500, 500, 0.0f);
    const Signal silent(drum.size());
    Signal inverted(drum.size());
    std::ranges::transform(drum, inverted.begin(), std::negate{});
    const struct {
        const char* name;
        Signal left, right;
    } pairs[] = {{"left alone", drum, silent}, {"right alone", silent, drum}, {"inverted", drum, inverted}};
    constexpr std::size_t firstFrames = 8;
    for (const auto& pair : pairs) {
        const auto signal = StereoDecimator::run(interleaved(pair.left, pair.right), 0, 44100.0f, 1).samples;
        for (std::size_t i = firstFrames; i + 1 < drum.size(); ++i)
            ASSERT_FLOAT_EQ(signal[i + 1], drum[i]) << pair.name << ", frame " << i;
        for (const std::size_t block : {7u, 512u}) {
            AnalysisDownmix downmix;
            Signal blocks(drum.size());
            for (std::size_t start = 0; start < drum.size(); start += block) {
                const std::size_t length = std::min(block, drum.size() - start);
                downmix.pushBlock(std::span(pair.left).subspan(start, length),
                                  std::span(pair.right).subspan(start, length),
                                  std::span(blocks).subspan(start, length));
            }
            EXPECT_EQ(blocks, signal) << pair.name << ", block " << block;
        }
    }
}

// A pair that carries its drum on both channels in phase, alike or not, is heard as the mean of its channels
// throughout, at any block length.
TEST(Decimator, AnalysisSignalOfAPairHeardAlikeIsTheMeanOfItsChannels)
{
    const auto drum = test::decayingNoise(4000);
    const auto far = test::delayed(drum, 40);
    const auto room = test::noise(drum.size(), 7, 0.05f);
    Signal overhead(drum.size()), quiet(drum.size());
    for (std::size_t i = 0; i < drum.size(); ++i) {
        overhead[i] = 0.6f * far[i] + room[i];
        quiet[i] = 0.02f * drum[i];
    }
    const struct {
        const char* name;
        Signal left, right;
    } pairs[] = {{"same", drum, drum}, {"overhead pair", drum, overhead}, {"34 dB apart", drum, quiet}};
    for (const auto& pair : pairs) {
        for (const std::size_t block : {1u, 7u, 512u}) {
            AnalysisDownmix downmix;
            Signal signal(drum.size());
            for (std::size_t start = 0; start < drum.size(); start += block) {
                const std::size_t length = std::min(block, drum.size() - start);
                downmix.pushBlock(std::span(pair.left).subspan(start, length),
                                  std::span(pair.right).subspan(start, length),
                                  std::span(signal).subspan(start, length));
            }
            for (std::size_t i = 0; i + 1 < drum.size(); ++i)
                ASSERT_EQ(signal[i + 1], 0.5f * (pair.left[i] + pair.right[i]))
                    << pair.name << ", block " << block << ", frame " << i;
        }
    }
}

} // namespace
} // namespace bt6::dsp
