#include "dsp/strip/BlockLevel.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <vector>

namespace bt6::dsp {
namespace {

// One sample that is not silence is found wherever it lies against the runs that the scan works through; -0 is
// silence, but not +0.
TEST(BlockLevel, FindsTheOneSampleThatIsNotSilence)
{
    const float odd[] = {-0.0f, std::numeric_limits<float>::denorm_min(), -1.0f,
                         std::numeric_limits<float>::quiet_NaN()};
    for (const std::size_t length : {1, 7, 8, 13, 45, 128, 1024}) {
        EXPECT_TRUE(isSilent(std::vector<float>(length, 0.0f))) << length;
        EXPECT_TRUE(isPositiveZero(std::vector<float>(length, 0.0f))) << length;
        for (std::size_t at = 0; at < length; ++at) {
            for (const float sample : odd) {
                std::vector<float> block(length, 0.0f);
                block[at] = sample;
                EXPECT_EQ(isSilent(block), sample == 0.0f) << length << ' ' << at << ' ' << sample;
                EXPECT_FALSE(isPositiveZero(block)) << length << ' ' << at << ' ' << sample;
            }
        }
    }
    EXPECT_TRUE(isSilent({}));
    EXPECT_TRUE(isPositiveZero({}));
}

// Every channel is +0 up to the length, through the runs of the fill and past them, and untouched after it.
TEST(BlockLevel, FillsEveryChannelWithPositiveZeroToTheLengthAndNoFurther)
{
    for (const std::size_t length : {0, 1, 7, 8, 13, 64, 65, 128, 200}) {
        std::vector<std::vector<float>> channels(3, std::vector<float>(length + 9, -0.0f));
        channels[1].assign(length + 9, std::numeric_limits<float>::quiet_NaN());
        std::vector<float*> pointers;
        for (auto& channel : channels)
            pointers.push_back(channel.data());
        fillPositiveZero(pointers, length);
        for (const auto& channel : channels) {
            EXPECT_TRUE(isPositiveZero(std::span(channel).first(length))) << length;
            EXPECT_FALSE(std::bit_cast<std::uint32_t>(channel[length]) == 0) << length;
            EXPECT_FALSE(std::bit_cast<std::uint32_t>(channel.back()) == 0) << length;
        }
    }
}

} // namespace
} // namespace bt6::dsp
