/*
 * Checks that shiftedDots, which works out several dot products at neighbouring offsets in one
 * call, gives each the bits of a separate std::transform_reduce. Which signal moves, the number of
 * lanes and the length are all varied. Comparing bits also tells -0 from +0, which == would not.
 */
#include "dsp/math/ShiftedDots.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

namespace bt6::dsp {
namespace {

/// Values spread over many octaves, so that any other grouping of the sums rounds differently; a few negative zeros.
std::vector<float> spreadValues(std::size_t count, std::uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> mantissa(-1.0f, 1.0f);
    std::uniform_int_distribution<int> exponent(-30, 30);
    std::vector<float> values(count);
    for (auto& value : values)
        value = std::ldexp(mantissa(random), exponent(random));
    for (std::size_t i = 3; i < count; i += 17)
        values[i] = -0.0f;
    return values;
}

TEST(ShiftedDots, GiveWhatTransformReduceGivesToTheBit)
{
    const auto first = spreadValues(200, 1), second = spreadValues(200, 2);
    for (const Shifted shifted : {Shifted::first, Shifted::second, Shifted::both})
        for (std::size_t count = 1; count <= shiftedDotLanes; ++count)
            for (const int length : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 13, 132, 133, 135}) {
                // Both from one signal, as an energy is, or from two.
                const float* a = first.data() + 5;
                // The furthest read is in second, which must hold 11 + length + count - 1 values;
                // longer lengths or more lanes may need more than the 200 made here.
                const float* b = shifted == Shifted::both ? first.data() + 5 : second.data() + 11;
                std::array<double, shiftedDotLanes + 1> out;
                // The filler shows up a lane left unwritten, also at length 0, where the result
                // must be +0, and the spare slot after the last lane shows a write past the span.
                out.fill(-7.0);
                shiftedDots(a, b, length, shifted, std::span(out).first(count));
                for (std::size_t j = 0; j < count; ++j) {
                    const float* aj = a + (shifted != Shifted::second ? j : 0);
                    const float* bj = b + (shifted != Shifted::first ? j : 0);
                    // The start value 0.0 makes the total a double, though each product of two
                    // floats is still a float.
                    const double expected = std::transform_reduce(aj, aj + length, bj, 0.0);
                    EXPECT_EQ(std::bit_cast<std::uint64_t>(out[j]), std::bit_cast<std::uint64_t>(expected))
                        << "shifted " << static_cast<int>(shifted) << ", " << count << " lanes, length " << length
                        << ", lane " << j;
                }
                EXPECT_EQ(out[count], -7.0) << count;
            }
}

} // namespace
} // namespace bt6::dsp
