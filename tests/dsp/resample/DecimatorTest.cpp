#include "dsp/resample/StereoDecimator.h"

#include "dsp/resample/Resampler.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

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

} // namespace
} // namespace bt6::dsp
