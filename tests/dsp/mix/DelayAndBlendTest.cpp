#include "dsp/mix/BlendMixer.h"
#include "dsp/mix/DualDelay.h"
#include "dsp/strip/StageDelays.h"
#include "support/AllocationGuard.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace bt6::dsp {
namespace {

using test::Signal;

TEST(DualDelay, DelaysInPlaceWithBlocksLongerThanItsRing)
{
    const auto input = test::noise(600);
    for (const auto& [asked, given] : {std::pair{-3, 0}, {17, 17}, {1000, 63}}) {
        for (const std::size_t block : {1, 50, 300}) {
            DualDelay delay;
            delay.setCapacity(63, asked);
            Signal left = input, right = input;
            for (std::size_t start = 0; start < input.size(); start += block) {
                const test::AllocationGuard guard;
                const auto l = std::span(left).subspan(start, block), r = std::span(right).subspan(start, block);
                delay.process(l, r, l, r);
            }
            EXPECT_EQ(left, test::delayed(input, given)) << asked << ", " << block;
            EXPECT_EQ(right, left);
        }
    }
}

TEST(BlendMixer, EndsIgnoreTheOtherSignalEntirely)
{
    const auto mixed = [](float blend, float original, float replacement) {
        std::array left{replacement}, right{replacement};
        engine::BlendMixer{blend}.mix(std::array{0.0f}, std::array{original}, left, right);
        return right[0];
    };
    EXPECT_EQ(mixed(0.0f, 0.3f, std::nanf("")), 0.3f);
    EXPECT_EQ(mixed(1.0f, std::nanf(""), 0.7f), 0.7f);
    EXPECT_EQ(mixed(0.25f, 4.0f, 8.0f), 5.0f);
}

TEST(StageDelays, LinesUpToTheLongestPathInUseAndNeverAhead)
{
    struct Path {
        std::size_t index;
        std::int64_t delay;
        bool enabled;
    };
    const std::vector<std::pair<std::vector<Path>, std::int64_t>> cases{
        {{}, 0},
        {{{0, -5, true}}, 0},
        {{{3, 512, true}, {11, 300, true}, {7, 9000, false}}, 512},
        {{{11, 700, true}, {0, 20, true}}, 700},
    };
    for (const auto& [paths, expected] : cases) {
        engine::StageDelays stages;
        for (const Path& path : paths) {
            stages.delays[path.index] = path.delay;
            stages.enabled[path.index] = path.enabled;
        }
        EXPECT_EQ(stages.maxEnabled(), expected) << paths.size() << " paths";
    }
}

} // namespace
} // namespace bt6::dsp
