#include "dsp/math/GoertzelBank.h"
#include "dsp/math/HannWindow.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace bt6::dsp {
namespace {

/// One filter on its own, sample by sample.
float plainGoertzelPower(std::span<const float> stretch, float coefficient)
{
    const auto length = static_cast<int>(stretch.size());
    float s1 = 0.0f, s2 = 0.0f;
    for (int n = 0; n < length; ++n) {
        const float input = stretch[n] * static_cast<float>(hann(n, length - 1));
        const float s0 = input + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return s1 * s1 + s2 * s2 - coefficient * s1 * s2;
}

// Tom pitches are told apart by which of neighbouring bins is stronger, so the bank must give every filter's power to
// the bit, at any length (odd, shorter than a run of samples, or many runs) and any number of filters.
TEST(GoertzelBank, GivesEachFilterThePlainRecurrencesBits)
{
    for (const int filters : {1, 5, 16, 17, 127, goertzelBankCapacity}) {
        std::vector<float> coefficients(static_cast<std::size_t>(filters));
        for (int i = 0; i < filters; ++i)
            coefficients[i] = static_cast<float>(2.0 * std::cos(2.0 * std::numbers::pi * (68.0 + 2.0 * i) / 44100.0));
        for (const std::size_t length : {std::size_t{2}, std::size_t{3}, std::size_t{255}, std::size_t{256},
                                         std::size_t{257}, std::size_t{3087}, std::size_t{6720}}) {
            test::Signal stretch = test::noise(length, static_cast<std::uint32_t>(length + filters));
            // The window worked out by the bank, and the same weights handed to it.
            std::vector<float> window(length);
            for (std::size_t n = 0; n < length; ++n)
                window[n] = static_cast<float>(hann(static_cast<int>(n), static_cast<int>(length) - 1));
            for (const std::span<const float> given : {std::span<const float>{}, std::span<const float>(window)}) {
                std::vector<float> powers(coefficients.size(), -1.0f);
                windowedGoertzelPowers(stretch, given, coefficients, powers);
                for (int i = 0; i < filters; ++i)
                    ASSERT_EQ(std::bit_cast<std::uint32_t>(powers[i]),
                              std::bit_cast<std::uint32_t>(plainGoertzelPower(stretch, coefficients[i])))
                        << filters << " filters, length " << length << ", filter " << i << ", window given "
                        << !given.empty();
            }
        }
    }
}

} // namespace
} // namespace bt6::dsp
