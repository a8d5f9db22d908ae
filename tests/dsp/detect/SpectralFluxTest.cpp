#include "dsp/detect/SpectralFlux.h"
#include "dsp/math/HannWindow.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace bt6::dsp {
namespace {

// The flux is the rises of the bins' magnitudes summed from the lowest bin up, and the high-frequency content the
// magnitudes weighted by bin number + 1, summed the same way: the onset tracker's thresholds were set on these sums.
TEST(SpectralFlux, SumsTheRisesAndWeightedMagnitudesBinByBin)
{
    for (const unsigned order : {3u, 5u, 9u}) {
        SpectralFlux flux;
        const int period = 1 << order;
        flux.prepare(order, period);
        Fft fft;
        fft.init(order);
        std::vector<float> previous(fft.bins(), 0.0f), windowed(fft.size());
        std::vector<Fft::Bin> spectrum(fft.bins());

        for (const unsigned seed : {1u, 2u, 3u}) {
            const test::Signal frame = test::noise(fft.size(), seed);
            for (std::size_t i = 0; i < windowed.size(); ++i)
                windowed[i] = static_cast<float>(hann(static_cast<int>(i), period)) * frame[i];
            fft.forward(windowed, spectrum);
            float rises = 0.0f, weighted = 0.0f;
            for (std::size_t bin = 0; bin < spectrum.size(); ++bin) {
                const float magnitude = std::sqrt(spectrum[bin].real() * spectrum[bin].real() +
                                                  spectrum[bin].imag() * spectrum[bin].imag());
                rises += std::max(0.0f, magnitude - previous[bin]);
                weighted += static_cast<float>(bin + 1) * magnitude;
                previous[bin] = magnitude;
            }

            const auto change = flux.push(frame);
            EXPECT_EQ(std::bit_cast<std::uint32_t>(change.flux), std::bit_cast<std::uint32_t>(rises)) << order;
            EXPECT_EQ(std::bit_cast<std::uint32_t>(change.highFrequencyContent), std::bit_cast<std::uint32_t>(weighted))
                << order;
        }
    }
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
