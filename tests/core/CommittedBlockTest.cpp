#include "core/CommittedBlock.h"

#include <gtest/gtest.h>

namespace bt6::core {

TEST(CommittedBlock, ALargeBlockGrowsOnDemandAndKeepsItsContent)
{
    CommittedBlock block;
    block.allocate(16383);
    EXPECT_EQ(block.committed(), 16383u);
    block.allocate(16384);
    EXPECT_EQ(block.committed(), 0u);

    ASSERT_TRUE(block.commit(100));
    block.data()[99] = 1.0f;
    ASSERT_TRUE(block.commit(10));
    EXPECT_EQ(block.committed(), 100u);

    auto moved = std::move(block);
    ASSERT_TRUE(moved.commit(20000));
    EXPECT_EQ(moved.committed(), 16384u);
    EXPECT_EQ(moved.data()[99], 1.0f);
    EXPECT_EQ(moved.usable().back(), 0.0f);
    EXPECT_THROW(moved.allocate(std::size_t{1} << 32), std::bad_array_new_length);
}

} // namespace bt6::core
