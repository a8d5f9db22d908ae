#include "engine/InputGuard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace bt6::engine {
namespace {

LaneInputSet cleaned(InputGuard& guard, LaneInputSet inputs)
{
    guard.clean(inputs);
    return inputs;
}

// Whatever a host hands in, what the lanes hear is finite: each infinity or NaN, wherever it lies in the block,
// becomes silence, and every other sample (the largest finite ones and denormals too) passes as it came.
TEST(InputGuard, SilencesOnlyTheSamplesThatAreNotFinite)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float largest = std::numeric_limits<float>::max(), tiny = std::numeric_limits<float>::denorm_min();
    for (const int frames : {1, 7, 8, 13, 128}) {
        InputGuard guard;
        guard.prepare(128);
        for (const float bad : {inf, -inf, nan, -nan}) {
            for (int at = 0; at < frames; ++at) {
                std::vector<float> left(static_cast<std::size_t>(frames), -largest), right(left.size(), tiny);
                left[static_cast<std::size_t>(at)] = bad;
                const ConstStereoSpan source{left, right};
                const auto clean = cleaned(guard, LaneInputSet::forSingleLane(source, core::Lane::Snare));
                const auto& lane = clean.laneIn[core::Lane::Snare];
                ASSERT_EQ(lane.frames(), frames);
                // The main input is the same host buffer, and comes out as clean.
                EXPECT_EQ(clean.mainIn.left[static_cast<std::size_t>(at)], 0.0f) << frames << ' ' << at;
                for (int i = 0; i < frames; ++i) {
                    const auto index = static_cast<std::size_t>(i);
                    EXPECT_EQ(lane.left[index], i == at ? 0.0f : -largest) << frames << ' ' << at;
                    EXPECT_EQ(lane.right[index], tiny) << frames << ' ' << at;
                }
            }
        }
        std::vector<float> finite(static_cast<std::size_t>(frames), largest);
        const auto untouched = cleaned(guard, LaneInputSet::forSingleLane({finite, finite}, core::Lane::Snare));
        EXPECT_EQ(untouched.mainIn.left.data(), finite.data()) << "a finite block is passed on without a copy";
    }
}

// The stages after the guard take its word that a pair is +0: one sample of anything else in either channel, -0, the
// smallest denormal or a NaN that became +0, leaves a pair unmarked; a lane without a pair hears +0.
TEST(InputGuard, MarksOnlyThePairsThatArePositiveZeroThroughout)
{
    const float tiny = std::numeric_limits<float>::denorm_min(), nan = std::numeric_limits<float>::quiet_NaN();
    for (const int frames : {1, 7, 8, 13, 128}) {
        InputGuard guard;
        guard.prepare(128);
        std::vector<float> zeros(static_cast<std::size_t>(frames), 0.0f);
        const auto silent = cleaned(guard, LaneInputSet::forSingleLane({zeros, zeros}, core::Lane::Snare));
        EXPECT_TRUE(silent.mainSilent) << frames;
        for (int lane = 0; lane < core::laneCount; ++lane)
            EXPECT_TRUE(silent.laneSilent[lane]) << frames << ' ' << lane;

        for (const float odd : {-0.0f, tiny, -tiny, nan, 1.0f}) {
            for (const bool inRight : {false, true}) {
                for (int at = 0; at < frames; ++at) {
                    std::vector<float> left = zeros, right = zeros;
                    (inRight ? right : left)[static_cast<std::size_t>(at)] = odd;
                    const auto heard = cleaned(guard, LaneInputSet::forSingleLane({left, right}, core::Lane::Snare));
                    EXPECT_FALSE(heard.mainSilent) << frames << ' ' << odd << ' ' << at;
                    EXPECT_FALSE(heard.laneSilent[core::Lane::Snare]) << frames << ' ' << odd << ' ' << at;
                    EXPECT_TRUE(heard.laneSilent[core::Lane::Kick]) << "a lane without a pair";
                }
            }
        }
    }
}

// A caller that has scanned the main pair already says so; the lane that shares its buffer is marked with it, and
// a lane with a buffer of its own is still looked at.
TEST(InputGuard, TakesTheCallersWordForTheMainPair)
{
    InputGuard guard;
    guard.prepare(128);
    std::vector<float> zeros(128, 0.0f), sound(128, 0.0f);
    sound[100] = 0.5f;
    auto inputs = LaneInputSet::forSingleLane({zeros, zeros}, core::Lane::Snare);
    inputs.laneIn[core::Lane::Kick] = {sound, sound};
    inputs.mainSilent = true;
    const auto clean = cleaned(guard, inputs);
    EXPECT_TRUE(clean.mainSilent);
    EXPECT_TRUE(clean.laneSilent[core::Lane::Snare]);
    EXPECT_FALSE(clean.laneSilent[core::Lane::Kick]);
    EXPECT_EQ(clean.laneIn[core::Lane::Snare].left.data(), zeros.data());
}

} // namespace
} // namespace bt6::engine
