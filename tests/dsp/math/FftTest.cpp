/*
 * Holds the real-input transform to three standards: a direct sum in double precision, its own
 * inverse, and agreement to the bit between its ways of using memory. Noise is the input
 * throughout, seeded by the order where sizes are swept. Buffers are made before an
 * AllocationGuard opens, so that the guarded scopes hold little but the transforms themselves.
 */
#include "dsp/math/Fft.h"

#include "support/AllocationGuard.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <numbers>
#include <vector>

namespace bt6::dsp {
namespace {

TEST(Fft, MatchesTheDefinition)
{
    const auto input = test::noise(128);
    Fft fft(7);
    std::vector<Fft::Bin> bins(fft.bins());
    fft.forward(input, bins);

    ASSERT_EQ(bins.size(), 65u);
    // Real input of 128 samples needs only bins 0 to 64, as the remaining ones are their
    // conjugates.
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
        // The copy does the work while the original is initialised again for the next order, so a
        // copy has to be complete in itself.
        Fft fft = original;
        const auto input = test::noise(fft.size(), order);
        std::vector<Fft::Bin> bins(fft.bins());
        test::Signal output(fft.size());
        {
            const test::AllocationGuard guard;
            fft.forward(input, bins);
            // The first and last bins of a real signal's spectrum are purely real; the inverse
            // must ignore whatever imaginary part a caller leaves there, or the round trip misses
            // -120 dB.
            bins.front().imag(7.0f);
            bins.back().imag(7.0f);
            fft.inverse(bins, output);
        }
        EXPECT_LT(test::errorDb(output, input), -120.0) << order;
    }
}

// A caller may write only part of the time buffer and keep the rest, and may have the inverse's samples written
// elsewhere: both give what the plain transforms give, to the bit.
TEST(Fft, ForwardKeepsItsInputAndAnInverseIntoOtherMemoryGivesWhatInPlaceGives)
{
    const auto bitsOf = [](std::span<const float> samples) {
        std::vector<std::uint32_t> bits(samples.size());
        std::ranges::transform(samples, bits.begin(),
                               [](float sample) { return std::bit_cast<std::uint32_t>(sample); });
        return bits;
    };
    for (unsigned order = 1; order <= 16; ++order) {
        Fft inPlace(order);
        Fft into = inPlace;
        Fft elsewhere = inPlace;
        const auto input = test::noise(inPlace.size(), order);
        std::ranges::copy(input, inPlace.timeBuffer().begin());
        {
            const test::AllocationGuard guard;
            inPlace.forwardInPlace();
        }
        EXPECT_EQ(bitsOf(inPlace.timeBuffer()), bitsOf(input)) << order;

        // The spectrum is copied before either inverse runs, so that both start from the same bins
        // even if an inverse overwrites its own.
        std::ranges::copy(inPlace.frequencyBuffer(), into.frequencyBuffer().begin());
        const auto out = elsewhere.frequencyBufferAsSamples();
        ASSERT_GE(out.size(), into.size());
        {
            const test::AllocationGuard guard;
            inPlace.inverseInPlace();
            into.inverseInto(out);
        }
        // The borrowed frequency buffer may hold more floats than there are samples, so just the
        // first size() are compared.
        EXPECT_EQ(bitsOf(out.first(into.size())), bitsOf(inPlace.timeBuffer())) << order;
    }
}

} // namespace
} // namespace bt6::dsp
