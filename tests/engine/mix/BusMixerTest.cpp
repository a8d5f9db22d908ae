#include "engine/mix/BusMixer.h"

#include <gtest/gtest.h>

#include <vector>

namespace bt6::engine {
namespace {

// The lanes play +0 while the original switch fades out: the block that ends the fade still carries the original,
// so the meter must hear it even though the lanes alone would leave the output silent.
TEST(BusMixer, TheBlockThatEndsTheOriginalFadeReachesTheMeter)
{
    constexpr double rate = 44100.0;
    constexpr int frames = 512; // longer than the 10 ms fade
    BusMixer mixer;
    mixer.prepare(rate, frames);
    GlobalParams params;
    params.original = true;
    mixer.configure(params);
    mixer.settle();

    std::vector<float> laneLeft(frames), laneRight(frames), inLeft(frames), inRight(frames);
    std::vector<float> outLeft(frames), outRight(frames);
    const auto runBlock = [&](float inputLevel) {
        std::ranges::fill(laneLeft, 0.0f);
        std::ranges::fill(laneRight, 0.0f);
        std::ranges::fill(inLeft, inputLevel);
        std::ranges::fill(inRight, inputLevel);
        core::PerLane<LaneFeed> feeds;
        for (auto& feed : feeds)
            feed = {{laneLeft, laneRight}, {inLeft, inRight}, true, true, 1.0f};
        mixer.mix(feeds, {{inLeft, inRight}, false}, false, BusSet{{outLeft, outRight}, {}});
    };
    for (int block = 0; block < 4; ++block)
        runBlock(0.1f);
    ASSERT_NEAR(mixer.peak(0), 0.1f, 1e-3f);

    params.original = false;
    mixer.configure(params);
    runBlock(0.9f);
    ASSERT_GT(outLeft.front(), 0.5f) << "the fade begins with the original";
    EXPECT_EQ(outLeft.back(), 0.0f);
    EXPECT_GT(mixer.peak(0), 0.5f);
    EXPECT_GT(mixer.peak(1), 0.5f);
}

} // namespace
} // namespace bt6::engine
