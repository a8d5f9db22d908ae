#include "dsp/detect/SlidingMedian.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

namespace bt6::dsp {
namespace {

std::vector<std::uint32_t> bitsOf(const SlidingMedian::Result& result)
{
    return {std::bit_cast<std::uint32_t>(result.smoothed), std::bit_cast<std::uint32_t>(result.threshold),
            result.isPeak, std::bit_cast<std::uint32_t>(result.strength)};
}

// However long a silence has gone on, the peaks after it are picked, to the bit, as by a picker that has only just
// heard enough of it to forget what came before; and the silence is reported alike all the way.
TEST(SlidingMedian, PicksThePeaksAfterASilenceAsIfItHadJustBegun)
{
    const std::vector<float> strokes{0.1f, 3.0f, 0.2f, 0.1f, 0.05f, 0.0f, 0.1f,
                                     0.1f, 2.5f, 0.3f, 0.1f, 0.0f,  0.0f, 0.0f};
    SlidingMedian longSilence(0.5f), shortSilence(0.5f);
    for (const float value : strokes)
        longSilence.push(value);
    for (int hop = 0; hop < 500; ++hop)
        longSilence.push(0.0f);
    for (int hop = 0; hop < 20; ++hop)
        EXPECT_EQ(bitsOf(longSilence.push(0.0f)), bitsOf(shortSilence.push(0.0f))) << hop;
    int peaks = 0;
    for (const float value : strokes) {
        const auto result = longSilence.push(value);
        EXPECT_EQ(bitsOf(result), bitsOf(shortSilence.push(value))) << value;
        peaks += result.isPeak ? 1 : 0;
    }
    EXPECT_GE(peaks, 2);
}

} // namespace
} // namespace bt6::dsp
