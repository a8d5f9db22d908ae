#include "support/AllocationGuard.h"
#include "support/gui/PluginHost.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace bt6::test {

// Every claim that the audio thread does not allocate rests on this.
TEST(AllocationGuard, NoticesAnAllocationInsideALibrary)
{
    EXPECT_NONFATAL_FAILURE(
        {
            const AllocationGuard guard;
            juce::MemoryBlock block(1000);
        },
        "called the allocator");
}

} // namespace bt6::test
