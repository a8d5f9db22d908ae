#include "dsp/math/ConjugateProduct.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace bt6::dsp {
namespace {

using Bin = std::complex<float>;

std::vector<Bin> randomBins(std::size_t count, std::uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> mantissa(-1.0f, 1.0f);
    std::uniform_int_distribution<int> exponent(-40, 40);
    std::vector<Bin> bins(count);
    for (auto& bin : bins)
        bin = {std::ldexp(mantissa(random), exponent(random)), std::ldexp(mantissa(random), exponent(random))};
    return bins;
}

/// NaNs count as the same whatever their payload.
bool sameBits(float a, float b)
{
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b) || (std::isnan(a) && std::isnan(b));
}

TEST(ConjugateProduct, GivesWhatStdComplexGivesToTheBit)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float tiny = std::numeric_limits<float>::denorm_min();
    // Signed zeros, subnormals, products that overflow or underflow, and the infinities that std::complex recovers
    // where both parts of the plain product come out NaN, in every lane of a vector and in the bins after the last.
    const std::vector<std::pair<Bin, Bin>> special{{{0.0f, -0.0f}, {-0.0f, 0.0f}},
                                                   {{-0.0f, -0.0f}, {1.0f, -1.0f}},
                                                   {{tiny, -tiny}, {3.0f, 0.5f}},
                                                   {{3e38f, 3e38f}, {3e38f, -3e38f}},
                                                   {{1e-30f, 1e-30f}, {1e-30f, 1e-30f}},
                                                   {{inf, 0.0f}, {0.0f, inf}},
                                                   {{inf, inf}, {1.0f, 0.0f}},
                                                   {{nan, 1.0f}, {1.0f, 2.0f}},
                                                   {{inf, nan}, {2.0f, 3.0f}},
                                                   {{0.0f, 0.0f}, {inf, -inf}},
                                                   {{1.0f, 2.0f}, {nan, nan}}};

    for (const std::size_t count : {0u, 1u, 2u, 3u, 11u, 64u, 8192u}) {
        auto spectrum = randomBins(count, 7 + static_cast<std::uint32_t>(count));
        auto other = randomBins(count + 1, 99 + static_cast<std::uint32_t>(count));
        for (std::size_t i = 0; i < special.size() && 2 * i + 1 < count; ++i) {
            // Five bins apart, they fall on every lane of a vector of four.
            const std::size_t at = count >= 64 ? 5 * i : 2 * i + i % 2;
            spectrum[at] = special[i].first;
            other[at] = special[i].second;
        }
        std::vector<Bin> expected(count);
        for (std::size_t bin = 0; bin < count; ++bin)
            expected[bin] = spectrum[bin] * std::conj(other[bin]);

        multiplyByConjugate(spectrum, other);
        for (std::size_t bin = 0; bin < count; ++bin)
            ASSERT_TRUE(sameBits(spectrum[bin].real(), expected[bin].real()) &&
                        sameBits(spectrum[bin].imag(), expected[bin].imag()))
                << "bin " << bin << " of " << count << ": " << spectrum[bin] << " against " << expected[bin];
    }
}

} // namespace
} // namespace bt6::dsp
