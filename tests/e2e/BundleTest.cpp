#include "support/AllocationGuard.h"
#include "support/gui/PluginHost.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace bt6::test {

TEST(Bundle, AFreshInstanceGivesItsInputBack)
{
    PluginHost host;
    host.prepare(44100.0, 512);
    const auto input = noise(44100);
    const auto output = host.play(input);

    EXPECT_EQ(host.plugin().getName(), "Brontal 6");
    const auto latency = static_cast<std::size_t>(host.plugin().getLatencySamples());
    EXPECT_LT(errorDb(output.channels[0], delayed(input, latency)), -100.0);
}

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
