#include "dsp/detect/SpectralFlux.h"
#include "dsp/math/HannWindow.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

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

} // namespace
} // namespace bt6::dsp
