#include "platform/Pages.h"

#include <gtest/gtest.h>

#include <fstream>
#include <numeric>
#include <thread>
#include <unistd.h>

namespace bt6::platform {
namespace {

double residentMb()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1 << 20);
}

// The heap would keep these in the arena of a thread that is gone: a shrinking series of blocks is served from freed
// memory once the first has been returned.
TEST(PagedVector, LargeBlocksFreedOnAThreadThatEndsGoBackToTheSystem)
{
    const std::size_t mappedBefore = mappedPageBytes();
    const double residentBefore = residentMb();
    std::thread([] {
        for (const std::size_t megabytes : {24, 20, 16, 12, 8}) {
            PagedVector<float> block(megabytes << 18, 1.0f);
            PagedVector<float> small(100, 2.0f);
            ASSERT_EQ(std::accumulate(block.begin(), block.end(), 0.0), static_cast<double>(block.size()));
            EXPECT_GE(mappedPageBytes(), megabytes << 20);
        }
    }).join();

    EXPECT_EQ(mappedPageBytes(), mappedBefore);
    EXPECT_LT(residentMb() - residentBefore, 4.0);
}

TEST(PagedVector, BlocksOnEitherSideOfTheThresholdHoldWhatIsWritten)
{
    for (const std::size_t bytes : {leastPagedBytes - 4, leastPagedBytes, leastPagedBytes + 4, 3 * leastPagedBytes}) {
        PagedVector<int> values(bytes / sizeof(int));
        std::iota(values.begin(), values.end(), 0);
        values.resize(values.size() * 2 + 1);
        EXPECT_EQ(values[bytes / sizeof(int) - 1], static_cast<int>(bytes / sizeof(int)) - 1) << bytes;
        EXPECT_EQ(values.back(), 0) << bytes;
    }
}

} // namespace
} // namespace bt6::platform
