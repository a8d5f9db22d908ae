/*
 * Runs short shell scripts through `runProgramForOutput` and compares how each ended and what text
 * came back. Each table row is one run, and the script itself labels a failed expectation.
 */
#include "platform/ProgramOutput.h"

#include <gtest/gtest.h>

#include <csignal>

namespace bt6::platform {
namespace {

// Far more time than these scripts need, so that a busy machine does not decide a case.
constexpr int generousMs = 60000;

// A crash must not read as an exit: the status of a process that a signal ended says nothing of how it exited.
TEST(ProgramOutput, TellsAnExitFromASignalAndCollectsTheErrorsOnlyWhenAsked)
{
    struct Case {
        const char* script;
        CollectedStreams streams;
        ProgramEnd end;
        bool crashed;
        int signal, exitStatus;
        const char* output;
    };
    // `$$` is the shell's own id, so the signal ends the very process that was started. No exit
    // status exists then, which reads as -1, while text written before the signal is still
    // returned.
    const Case cases[] = {
        {"echo out; echo err >&2", CollectedStreams::Output, ProgramEnd::Succeeded, false, 0, 0, "out\n"},
        {"echo out; echo err >&2", CollectedStreams::OutputAndErrors, ProgramEnd::Succeeded, false, 0, 0,
         "out\nerr\n"},
        {"echo out; exit 3", CollectedStreams::Output, ProgramEnd::Failed, false, 0, 3, "out\n"},
        {"echo out; kill -SEGV $$", CollectedStreams::OutputAndErrors, ProgramEnd::Failed, true, SIGSEGV, -1,
         "out\n"},
        {"kill -ABRT $$", CollectedStreams::Output, ProgramEnd::Failed, true, SIGABRT, -1, ""},
    };
    for (const auto& c : cases) {
        const auto ran = runProgramForOutput("/bin/sh", {"-c", c.script}, generousMs, nullptr, c.streams);
        EXPECT_EQ(ran.end, c.end) << c.script;
        EXPECT_EQ(ran.crashed, c.crashed) << c.script;
        EXPECT_EQ(ran.signal, c.signal) << c.script;
        EXPECT_EQ(ran.exitStatus, c.exitStatus) << c.script;
        EXPECT_EQ(ran.output, c.output) << c.script;
    }
}

} // namespace
} // namespace bt6::platform
