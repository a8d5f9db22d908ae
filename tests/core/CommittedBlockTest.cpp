/*
 * Checks a float buffer that commits small sizes at once and large ones on demand, through its
 * counts, its contents and, by asking the kernel, its resident pages.
 */
#include "core/CommittedBlock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace bt6::core {

TEST(CommittedBlock, ALargeBlockGrowsOnDemandAndKeepsItsContent)
{
    CommittedBlock block;
    // One float below the limit: the block is usable at once, while 16384 floats are only
    // reserved.
    block.allocate(16383);
    EXPECT_EQ(block.committed(), 16383u);
    block.allocate(16384);
    EXPECT_EQ(block.committed(), 0u);

    ASSERT_TRUE(block.commit(100));
    block.data()[99] = 1.0f;
    // A smaller request leaves the committed count at 100.
    ASSERT_TRUE(block.commit(10));
    EXPECT_EQ(block.committed(), 100u);

    auto moved = std::move(block);
    // Asking for more than the capacity succeeds and stops at 16384. What was written before the
    // move is kept, and the newly committed part reads as zeros.
    ASSERT_TRUE(moved.commit(20000));
    EXPECT_EQ(moved.committed(), 16384u);
    EXPECT_EQ(moved.data()[99], 1.0f);
    EXPECT_EQ(moved.usable().back(), 0.0f);
    EXPECT_THROW(moved.allocate(std::size_t{1} << 32), std::bad_array_new_length);
}

// Pages handed back are no longer resident, and committing again gives zeros in the same place.
TEST(CommittedBlock, ALargeBlockGivesItsPagesBackAndCommitsAgainAsZeros)
{
    const auto residentPages = [](CommittedBlock& block) {
        const auto pageBytes = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        // One entry more than the pages need; it stays zero and is not counted. mincore requires
        // an address on a page boundary.
        std::vector<unsigned char> pages(block.capacity() * sizeof(float) / pageBytes + 1);
        EXPECT_EQ(mincore(block.data(), block.capacity() * sizeof(float), pages.data()), 0);
        return std::ranges::count_if(pages, [](unsigned char page) { return (page & 1) != 0; });
    };
    CommittedBlock block;
    block.allocate(1 << 20);
    ASSERT_TRUE(block.commit(block.capacity()));
    // Writing touches the pages, which makes them resident: 4 MiB, or 1024 pages of 4 KiB.
    std::ranges::fill(block.usable(), 2.0f);
    const float* start = block.data();
    EXPECT_GE(residentPages(block), static_cast<long>((std::size_t{4} << 20) / sysconf(_SC_PAGESIZE)));

    block.decommit();
    EXPECT_EQ(block.committed(), 0u);
    EXPECT_EQ(block.capacity(), std::size_t{1} << 20);
    EXPECT_EQ(residentPages(block), 0);

    ASSERT_TRUE(block.commit(1000));
    EXPECT_EQ(block.data(), start);
    EXPECT_TRUE(std::ranges::all_of(block.usable(), [](float sample) { return sample == 0.0f; }));

    // Small blocks ignore decommit and keep both their count and their contents.
    CommittedBlock small;
    small.allocate(100);
    small.data()[5] = 1.0f;
    small.decommit();
    EXPECT_EQ(small.committed(), 100u);
    EXPECT_EQ(small.data()[5], 1.0f);
}

} // namespace bt6::core
