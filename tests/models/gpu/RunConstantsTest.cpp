/*
 * Checks the numbers planned for a GPU run and the ring of past frames that carries over between
 * runs. planRun() takes the ring's state as an argument and returns the next one in run.after, so
 * the caller has to pass it on.
 */
#include "models/gpu/RunConstants.h"

#include <gtest/gtest.h>

#include <bit>

namespace bt6::gpu {
namespace {

Geometry withContext(int context)
{
    Geometry g;
    g.bands = 3;
    g.width = 8;
    g.heads = 2;
    g.headSize = 4;
    g.context = context;
    // The current frame is part of the context, so the ring holds one frame less.
    g.ringFrames = context - 1;
    g.maxFrames = 7;
    return g;
}

TEST(RunConstants, NewFramesFillTheRingThenReplaceTheOldest)
{
    const auto g = withContext(4);
    const struct {
        std::uint32_t slots[2];
        std::uint32_t past;
        int fill;
        std::uint32_t start;
    } runs[] = {{{0, 1}, 0, 2, 0}, {{2, 0}, 2, 3, 1}, {{1, 2}, 3, 3, 0}};
    // With three slots, the second run writes 2 and 0, which replaces the oldest frame and moves
    // start to 1. The third writes 1 and 2, and start wraps to 0.
    RingState ring;
    for (const auto& expected : runs) {
        const auto run = planRun(g, 2, ring);
        EXPECT_EQ(run.values[12], expected.slots[0]);
        EXPECT_EQ(run.values[13], expected.slots[1]);
        EXPECT_EQ(run.values[14], 0u);
        EXPECT_EQ(run.values[7], expected.past);
        EXPECT_EQ(run.values[6], 2 + expected.past);
        // The run gets the start from before its own frames; the moved one is for the next run.
        EXPECT_EQ(run.values[10], ring.start);
        EXPECT_EQ(run.after.fill, expected.fill);
        EXPECT_EQ(run.after.start, expected.start);
        ring = run.after;
    }
}

TEST(RunConstants, CarryTheShapeOfTheRun)
{
    const auto run = planRun(withContext(4), 5, {});
    EXPECT_EQ(run.values[0], 15u);
    EXPECT_EQ(run.values[1], 8u);
    EXPECT_EQ(run.values[2], 5u);
    EXPECT_EQ(run.values[3], 3u);
    EXPECT_EQ(run.values[4], 2u);
    EXPECT_EQ(run.values[5], 4u);
    EXPECT_EQ(run.values[8], 4u);
    EXPECT_EQ(run.values[9], 3u);
    // The values are unsigned words, so a float travels as its bits.
    EXPECT_EQ(std::bit_cast<float>(run.values[11]), 0.5f);
    // Five frames into three slots: the last two replace the first two.
    EXPECT_EQ((std::vector<std::uint32_t>(run.values.begin() + 12, run.values.begin() + 17)),
              (std::vector<std::uint32_t>{0, 1, 2, 0, 1}));
}

TEST(RunConstants, AContextOfOneFrameKeepsNoRing)
{
    const auto run = planRun(withContext(1), 3, {});
    EXPECT_EQ(run.values[7], 0u);
    EXPECT_EQ(run.values[12], 0u);
    EXPECT_EQ(run.after.fill, 0);
}

} // namespace
} // namespace bt6::gpu
