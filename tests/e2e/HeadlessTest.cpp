#include "platform/ProgramOutput.h"
#include "support/PrivateHome.h"
#include "support/ProgramRuns.h"

#include <gtest/gtest.h>

namespace bt6::test {
namespace {

// An offline export or a render farm loads the plug-in with no window system. With DISPLAY unset a try to reach one
// goes to ":0.0", whichever program serves it, and the host dies with that server; so neither the plug-in nor the
// instrument it may host tries at all until an editor is made.
TEST(Headless, APlugInThatOnlyProcessesNeverReachesForADisplay)
{
    constexpr int blocks = 100;
    for (const std::string bundle : {"Brontal 6.vst3", "test-plugins/Test Tone Synth.vst3"}) {
        SCOPED_TRACE(bundle);
        const auto run = platform::runProgramForOutput(
            "/usr/bin/env",
            {"-u", "DISPLAY", buildPath("bin/bt6-headless-host"), buildPath(bundle), std::to_string(blocks)}, 120'000,
            nullptr, platform::CollectedStreams::OutputAndErrors);
        EXPECT_TRUE(exitedCleanly(run));
        EXPECT_NE(run.output.find("display connections tried: 0\n"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("blocks processed: " + std::to_string(blocks) + "\n"), std::string::npos)
            << run.output;
    }
}

} // namespace
} // namespace bt6::test
