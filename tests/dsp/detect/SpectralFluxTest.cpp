#include "dsp/detect/SpectralFlux.h"
#include "dsp/math/HannWindow.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <random>

namespace bt6::dsp {
namespace {

/// The sums worked out bin by bin, in order from the lowest bin up, for a frame after one with the magnitudes
/// `previous`, which then holds the frame's own.
SpectralFlux::Change sumBinByBin(unsigned order, std::span<const float> frame, std::vector<float>& previous)
{
    Fft fft;
    fft.init(order);
    std::vector<float> windowed(fft.size());
    std::vector<Fft::Bin> spectrum(fft.bins());
    for (std::size_t i = 0; i < windowed.size(); ++i)
        windowed[i] = static_cast<float>(hann(static_cast<int>(i), 1 << order)) * frame[i];
    fft.forward(windowed, spectrum);
    SpectralFlux::Change sums;
    for (std::size_t bin = 0; bin < spectrum.size(); ++bin) {
        const float magnitude =
            std::sqrt(spectrum[bin].real() * spectrum[bin].real() + spectrum[bin].imag() * spectrum[bin].imag());
        sums.flux += std::max(0.0f, magnitude - previous[bin]);
        sums.highFrequencyContent += static_cast<float>(bin + 1) * magnitude;
        previous[bin] = magnitude;
    }
    return sums;
}

// The flux is the rises of the bins' magnitudes summed from the lowest bin up, and the high-frequency content the
// magnitudes weighted by bin number + 1, summed the same way: the onset tracker's thresholds were set on these sums.
TEST(SpectralFlux, SumsTheRisesAndWeightedMagnitudesBinByBin)
{
    for (const unsigned order : {3u, 5u, 9u}) {
        SpectralFlux flux;
        flux.prepare(order, 1 << order);
        const std::size_t size = std::size_t{1} << order;
        std::vector<float> previous(size / 2 + 1, 0.0f);

        for (const unsigned seed : {1u, 2u, 3u}) {
            const test::Signal frame = test::noise(size, seed);
            const auto [rises, weighted] = sumBinByBin(order, frame, previous);

            const auto change = flux.push(frame);
            EXPECT_EQ(std::bit_cast<std::uint32_t>(change.flux), std::bit_cast<std::uint32_t>(rises)) << order;
            EXPECT_EQ(std::bit_cast<std::uint32_t>(change.highFrequencyContent), std::bit_cast<std::uint32_t>(weighted))
                << order;
        }
    }
}

// Sound, silence of either sign, frames said to be silent and resets in a random order, against the sums worked out
// bin by bin from the magnitudes of the frame before, which silence and a reset make +0: what a frame is measured
// against, and the magnitudes read back, never hold a frame from before the silence.
TEST(SpectralFlux, MeasuresEachFrameAgainstTheLastOneOrSilenceAfterAResetOrASilentFrame)
{
    constexpr unsigned order = 7;
    constexpr std::size_t size = 1 << order;
    SpectralFlux flux;
    flux.prepare(order, size);
    std::vector<float> previous(size / 2 + 1, 0.0f);
    const auto bitsOf = [](float x) { return std::bit_cast<std::uint32_t>(x); };
    std::mt19937 random(38);
    int sounds = 0;
    for (int step = 0; step < 600; ++step) {
        const auto choice = random() % 10;
        if (choice == 0) {
            flux.reset();
            std::ranges::fill(previous, 0.0f);
        } else if (choice < 4) {
            const test::Signal silence(size, choice == 1 ? -0.0f : 0.0f);
            const auto change = flux.push(silence, choice == 3);
            EXPECT_EQ(change.flux, 0.0f);
            std::ranges::fill(previous, 0.0f);
        } else {
            const test::Signal frame = test::noise(size, static_cast<std::uint32_t>(step));
            const auto [rises, weighted] = sumBinByBin(order, frame, previous);
            const auto change = flux.push(frame);
            ASSERT_EQ(bitsOf(change.flux), bitsOf(rises)) << "step " << step;
            ASSERT_EQ(bitsOf(change.highFrequencyContent), bitsOf(weighted)) << "step " << step;
            ++sounds;
        }
        ASSERT_EQ(flux.lastFrameSilent(), choice < 4) << "step " << step;
        // Read back only now and then, so that frames also follow silence whose magnitudes nobody read.
        if (random() % 3 == 0) {
            const auto magnitudes = flux.magnitudesOfLastFrame();
            for (std::size_t bin = 0; bin < previous.size(); ++bin)
                ASSERT_EQ(bitsOf(magnitudes[bin]), bitsOf(previous[bin])) << "step " << step << ", bin " << bin;
        }
    }
    EXPECT_GT(sounds, 300);
}

// The onset tracker's rise over a ring skips the bins of a frame said to be silent, so the flag must hold only when
// every magnitude is +0 bit for bit: after sound, after silence of either sign, and after a reset.
TEST(SpectralFlux, SaysTheLastFrameWasSilentOnlyWhenEveryMagnitudeIsPositiveZero)
{
    constexpr unsigned order = 6;
    SpectralFlux flux;
    flux.prepare(order, 1 << order);
    const auto allPositiveZero = [&] {
        return std::ranges::all_of(flux.magnitudesOfLastFrame(),
                                   [](float magnitude) { return std::bit_cast<std::uint32_t>(magnitude) == 0; });
    };
    const test::Signal sound = test::noise(1 << order, 7), silence(1 << order);
    const test::Signal negativeSilence(1 << order, -0.0f);

    EXPECT_TRUE(flux.lastFrameSilent());
    EXPECT_TRUE(allPositiveZero());
    for (const auto* frame : {&sound, &silence, &silence, &sound, &negativeSilence, &sound, &sound}) {
        flux.push(*frame);
        EXPECT_EQ(flux.lastFrameSilent(), frame != &sound);
        EXPECT_EQ(flux.lastFrameSilent(), allPositiveZero());
    }
    flux.reset();
    EXPECT_TRUE(flux.lastFrameSilent());
    EXPECT_TRUE(allPositiveZero());
}

} // namespace
} // namespace bt6::dsp
