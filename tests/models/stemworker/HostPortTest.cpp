#include "models/stemworker/HostPort.h"

#include <gtest/gtest.h>

#include <vector>

namespace bt6::kitsense {
namespace {

// A ring of C frames holds C - 1, so that a full one is told from an empty one. A block goes in whole or not at all:
// at another rate it takes what the converter makes of it, and two frames more that the converter may give.
TEST(HostPort, TakesABlockOnlyWhileTheInputRingKeepsAFrameFree)
{
    constexpr int capacity = 4096;
    struct Case {
        double rate;
        int block;
        int framesTaken; ///< of the input ring, for the block
    };
    for (const auto [rate, block, framesTaken] : {Case{44100.0, 512, 512}, Case{48000.0, 480, 441 + 2}}) {
        for (const bool oneShort : {false, true}) {
            StemLink link;
            link.input.allocate(capacity);
            ASSERT_TRUE(link.input.commit());
            link.hostRate = rate;
            HostPort port(link);
            port.prepare(rate, block);

            const int filled = capacity - 1 - framesTaken + (oneShort ? 1 : 0);
            link.input.write(nullptr, nullptr, 0, filled);
            const std::vector<float> input(static_cast<std::size_t>(block), 0.25f);
            EXPECT_EQ(port.push(input.data(), input.data(), block), !oneShort) << rate;
            if (oneShort)
                EXPECT_EQ(link.input.used(), filled) << rate;
            else
                EXPECT_GT(link.input.used(), filled) << rate;
        }
    }

    StemLink link;
    link.input.allocate(capacity);
    ASSERT_TRUE(link.input.commit());
    HostPort port(link);
    port.prepare(44100.0, capacity);
    const std::vector<float> input(capacity, 0.25f);
    EXPECT_FALSE(port.push(input.data(), nullptr, capacity));
    EXPECT_EQ(link.input.used(), 0);
    EXPECT_TRUE(port.push(input.data(), nullptr, capacity - 1));
    EXPECT_EQ(link.input.used(), capacity - 1);
}

} // namespace
} // namespace bt6::kitsense
