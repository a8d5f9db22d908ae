#include "engine/OutputCrossfade.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace bt6::engine {
namespace {

TEST(OutputCrossfade, GlidesAcrossBlocksAtEqualPowerAndIsExactAtBothEnds)
{
    // The main output is 1 on the left and the hosted one 1 on the right, so the channels show the two gains.
    constexpr std::size_t block = 64;
    std::vector<float> left(5 * block, 1.0f), right(left.size(), 0.0f);
    const std::vector<float> hostedLeft(block, 0.0f), hostedRight(block, 1.0f);
    OutputCrossfade crossfade;
    for (std::size_t at = 0; at < left.size(); at += block) {
        crossfade.setTarget(at == 0 ? 0.0f : 1.0f, 220);
        crossfade.mixInto({&left[at], block}, {&right[at], block}, hostedLeft, hostedRight);
    }

    for (std::size_t i = 0; i < left.size(); ++i)
        ASSERT_NEAR(std::hypot(left[i], right[i]), 1.0f, 1e-6f) << i;
    EXPECT_EQ(right[block - 1], 0.0f);
    EXPECT_NEAR(right[block + 109], std::sqrt(0.5f), 1e-5f);
    EXPECT_GT(left[block + 218], 0.0f);
    EXPECT_EQ(left[block + 219], 0.0f);
    EXPECT_EQ(right.back(), 1.0f);
}

} // namespace
} // namespace bt6::engine
