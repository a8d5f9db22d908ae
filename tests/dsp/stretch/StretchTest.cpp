/*
 * Tests the time stretcher from the inside out: first the transform, then the block-wise analysis
 * and synthesis, then whole groups of slots. The group tests go through stretchGroup, which takes
 * slots from a pool, starts them with one pitch and speed, and feeds them requests of 512 output
 * samples. The first request also carries the pre-roll, which is what makes output and input line
 * up in time.
 */
#include "dsp/stretch/StretchSlot.h"
#include "support/AllocationGuard.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <complex>
#include <numbers>

namespace bt6::dsp {
namespace {

using test::Signal;

constexpr double rate = 44100.0;
const StretchConfig engineConfig{rate, 512, 0.12f, 0.03f};

TEST(ShiftedRealFft, MatchesItsDefinitionForEveryRadix)
{
    for (const std::size_t size : {256, 320, 384, 512}) {
        const Signal samples = test::noise(size);
        std::vector<Complex> bands(size / 2);
        ShiftedRealFft fft;
        fft.resize(size);
        fft.forward(samples, bands);
        for (std::size_t k = 0; k < bands.size(); ++k) {
            std::complex<double> expected;
            // The bands sit half a step above the usual ones, at k + 0.5. None of them falls on
            // zero or half the sample rate, so size / 2 complex values describe the real input in
            // full.
            for (std::size_t n = 0; n < size; ++n)
                expected += std::polar(1.0, -2.0 * std::numbers::pi * (k + 0.5) * n / size) * double{samples[n]};
            ASSERT_LT(std::abs(expected - std::complex<double>(bands[k].re, bands[k].im)), 1e-4) << size << " " << k;
        }
    }
    // The expected sizes are a power of two, alone or times 3 or 5: 65 gives 16 * 5 = 80, while
    // 100 gives 128 because 32 * 3 = 96 is too small.
    for (const auto& [size, fast] : {std::pair{65u, 80u}, {100u, 128u}, {1323u, 1536u}})
        EXPECT_EQ(fastFftSize(size), fast);
}

TEST(Stft, ReproducesItsInputOneBlockLater)
{
    constexpr std::size_t block = 5291, hop = 1322;
    Stft stft;
    stft.configure(block, hop, hop + 1);
    stft.reset(0.1f);
    EXPECT_EQ(stft.fftSamples(), 6144u);
    EXPECT_EQ(stft.synthesisLatency(), 2643u);

    const Signal left = test::noise(20 * hop, 1), right = test::noise(20 * hop, 2);
    Signal outLeft(left.size()), outRight(left.size());
    std::vector<Complex> leftBands(stft.bands()), rightBands(stft.bands());
    for (std::size_t at = 0; at < left.size(); at += hop) {
        // Input is written at the end of a pass, so it is first analysed in the next one and the
        // first pass works on silence. This order is part of the delay of one block that is
        // expected below.
        stft.analyse(0, 0, leftBands);
        stft.analyse(1, 0, rightBands);
        stft.synthesise(leftBands, rightBands);
        stft.readOutput(&outLeft[at], &outRight[at], hop);
        stft.writeInput({&left[at], hop}, {&right[at], hop});
    }
    EXPECT_LT(test::errorDb(outLeft, test::delayed(left, block)), -120.0);
    EXPECT_LT(test::errorDb(outRight, test::delayed(right, block)), -120.0);
}

/// Stretches each input in both channels of one member of a group, as the voices do, and returns the left outputs.
std::vector<Signal> stretchGroup(std::vector<Signal> inputs, double pitch, double speed)
{
    // The length is rounded down to whole blocks of 512, so 66150 samples at speed 2 give 32768
    // and not 33075.
    const auto length = static_cast<std::size_t>(static_cast<double>(inputs[0].size()) / speed) / 512 * 512;
    std::vector<Signal> outputs(inputs.size(), Signal(length));
    StretchSlotPool pool;
    pool.rebuild(inputs.size(), engineConfig);
    std::vector<StretchSlot*> group;
    for (Signal& input : inputs) {
        // The added zeros let the pre-roll be read ahead of the stream without running past the
        // end of the input.
        input.resize(input.size() + 20000);
        group.push_back(pool.take());
    }

    test::AllocationGuard guard;
    for (StretchSlot* slot : group)
        slot->start(pitch, speed, 7);
    for (std::size_t at = 0, fed = 0; at < length; at += 512) {
        // The speeds used here make 512 * speed a whole number, such as 384 at 0.75, so the cast
        // loses nothing and the input keeps pace with the output.
        const StretchSlot::Request request{at == 0, at == 0 ? group[0]->preRollLength() : 0, int(512 * speed), 512};
        for (std::size_t i = 0; i < group.size(); ++i) {
            group[i]->request = request;
            for (Signal& channel : group[i]->inputs)
                std::copy_n(&inputs[i][fed], request.inputStart + request.inputCount, channel.begin());
        }
        fed += request.inputStart + request.inputCount;
        StretchSlot::processGroup(group);
        for (std::size_t i = 0; i < group.size(); ++i)
            std::copy_n(group[i]->outputs[0].begin(), 512, &outputs[i][at]);
    }
    return outputs;
}

TEST(SpectralStretch, ChangesPitchAndSpeedIndependently)
{
    // A second of tone, then silence.
    Signal input = test::sine(44100, 440.0, rate, 0.5f);
    input.resize(66150);
    for (const auto& [pitch, speed] : {std::pair{2.0, 1.0}, {0.5, 1.0}, {1.0, 0.5}, {1.0, 2.0}, {1.5, 0.75}}) {
        const Signal out = stretchGroup({input}, pitch, speed)[0];
        const auto end = static_cast<std::size_t>(44100 / speed);
        // These 8000 samples end 3000 before the tone does, which keeps the transition out of the
        // measurement. At speed 2 the tone ends at 22050, so they run from 11050 to 19050.
        const auto tone = std::span(out).first(end - 3000).last(8000);
        EXPECT_NEAR(test::amplitudeAt(tone, 440.0 * pitch, rate), 0.5, 0.06) << pitch << " " << speed;
        EXPECT_LT(test::rms(std::span(out).subspan(end + 3000)), 0.005) << pitch << " " << speed;
    }
}

TEST(SpectralStretch, PreRollLinesTheOutputUpWithTheInput)
{
    const Signal input = test::noise(20480);
    const Signal out = stretchGroup({input}, 1.0, 1.0)[0];
    // Noise is used because it does not resemble a shifted copy of itself, so even a small
    // misalignment would show as a large error.
    EXPECT_LT(test::errorDb(std::span(out).subspan(3000, 12000), std::span(input).subspan(3000, 12000)), -40.0);
}

TEST(SpectralStretch, InvertedLayersOfAGroupStillCancel)
{
    Signal input = test::noise(12000), inverted = input;
    for (float& sample : inverted)
        sample = -sample;
    auto outputs = stretchGroup({input, inverted}, 1.3, 0.25);
    // Two silent outputs would pass the comparison below, so the sound is checked first.
    EXPECT_GT(test::rms(outputs[0]), 0.1);
    // The cancellation must be exact, so the two slots may not differ in a single rounding or
    // phase decision.
    for (std::size_t i = 0; i < outputs[0].size(); ++i)
        ASSERT_EQ(outputs[0][i], -outputs[1][i]) << i;
}

TEST(SpectralStretch, ComesBackFromALongSilence)
{
    Signal input(40000);
    std::ranges::copy(test::sine(30000, 440.0, rate, 0.5f), std::back_inserter(input));
    const Signal out = stretchGroup({input}, 2.0, 1.0)[0];
    // At speed 1 the output follows the input's clock: the tone starts at 40000, and until 30000
    // the output must be exactly zero.
    EXPECT_EQ(test::peak(std::span(out).first(30000)), 0.0f);
    EXPECT_NEAR(test::amplitudeAt(std::span(out).subspan(50000, 8000), 880.0, rate), 0.5, 0.06);
}

} // namespace
} // namespace bt6::dsp
