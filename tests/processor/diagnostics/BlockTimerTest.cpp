/*
 * Drives a block timer with a hand-moved clock, so that each load and start time it reports can be
 * worked out exactly.
 */
#include "processor/diagnostics/BlockTimer.h"

#include "support/ManualClock.h"

#include <gtest/gtest.h>

namespace bt6::test {

TEST(BlockTimer, SumsUpLoadsUntilTheTransportChanges)
{
    ManualClock clock;
    diag::BlockTimer timer(clock);
    const auto run = [&](std::int64_t number, double engineMs, bool playing) {
        timer.beginBlock();
        clock.advanceMs(1.0);
        timer.enterPhase(diag::BlockPhase::Engine);
        clock.advanceMs(engineMs);
        // A block of 512 frames at 48000 Hz lasts 10.667 ms, so 1 + 5 ms is a load of 56.25
        // percent and 1 + 9.8 ms one of 101.25.
        timer.endBlock({number, 512, 48000.0, playing});
    };

    run(1, 5.0, false);
    run(2, 9.8, false);
    EXPECT_TRUE(timer.windows.empty());
    // The block that brings the change still counts in the window it closes, hence three blocks.
    run(3, 4.0, true);

    const auto window = timer.windows.pop().value();
    EXPECT_EQ(window.blocks, 3);
    EXPECT_EQ(window.blocksOverHalf, 2);
    EXPECT_EQ(window.blocksOverFull, 1);
    EXPECT_EQ(window.worstBlockNumber, 2);
    EXPECT_DOUBLE_EQ(window.worstLoad, 101.25);
    EXPECT_DOUBLE_EQ(window.averageLoad, (56.25 + 101.25 + 46.875) / 3.0);
    EXPECT_EQ(window.worstPhaseMicros[static_cast<std::size_t>(diag::BlockPhase::Engine)], 9800.0);

    // 93 blocks hold 47616 frames and 94 hold 48128, the first count to reach 48000.
    for (int block = 0; block < 94; ++block)
        run(4 + block, 1.0, true);
    EXPECT_EQ(timer.windows.pop().value().blocks, 94) << "a second of audio";
}

TEST(BlockTimer, KeepsTheReadingTakenWhenTheBlockBegan)
{
    ManualClock clock;
    diag::BlockTimer timer(clock);
    clock.advanceMs(3.0);
    const auto began = clock.nowMicros();
    timer.beginBlock();
    clock.advanceMs(2.0);
    timer.enterPhase(diag::BlockPhase::Engine);
    EXPECT_EQ(timer.blockStartMicros(), began);

    timer.endBlock({1, 512, 48000.0, false});
    clock.advanceMs(1.0);
    timer.beginBlock();
    EXPECT_EQ(timer.blockStartMicros(), began + 3000) << "the next block's own start";
}

} // namespace bt6::test
