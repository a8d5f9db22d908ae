#include "dsp/math/Fft.h"

#include "support/AllocationGuard.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <numbers>

namespace bt6::dsp {
namespace {

TEST(Fft, MatchesTheDefinition)
{
    const auto input = test::noise(128);
    Fft fft(7);
    std::vector<Fft::Bin> bins(fft.bins());
    fft.forward(input, bins);

    ASSERT_EQ(bins.size(), 65u);
    for (int k = 0; k <= 64; ++k) {
        std::complex<double> expected;
        for (int n = 0; n < 128; ++n)
            expected += static_cast<double>(input[n]) * std::polar(1.0, -2.0 * std::numbers::pi * k * n / 128.0);
        EXPECT_LT(std::abs(std::complex<double>(bins[k]) - expected), 1e-5) << k;
    }
}

TEST(Fft, CopyRoundTripsEverySizeWithoutAllocating)
{
    Fft original;
    for (unsigned order = 1; order <= 15; ++order) {
        original.init(order);
        Fft fft = original;
        const auto input = test::noise(fft.size(), order);
        std::vector<Fft::Bin> bins(fft.bins());
        test::Signal output(fft.size());
        {
            const test::AllocationGuard guard;
            fft.forward(input, bins);
            bins.front().imag(7.0f);
            bins.back().imag(7.0f);
            fft.inverse(bins, output);
        }
        EXPECT_LT(test::errorDb(output, input), -120.0) << order;
    }
}

} // namespace
} // namespace bt6::dsp
