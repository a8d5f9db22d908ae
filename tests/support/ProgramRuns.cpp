/*
 * Turns the recorded outcome of a program run into a gtest result whose failure text carries the
 * program's own output.
 */
#include "support/ProgramRuns.h"

#include <cstring>

namespace bt6::test {

::testing::AssertionResult exitedCleanly(const platform::ProgramOutput& run)
{
    using platform::ProgramEnd;
    if (run.end == ProgramEnd::Succeeded && !run.crashed)
        return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure();
    // Asked before the end, so a run marked as crashed is reported by its signal whatever end
    // holds.
    if (run.crashed)
        failure << "ended on signal " << run.signal << " (SIG" << sigabbrev_np(run.signal) << ")";
    else if (run.end == ProgramEnd::TimedOut)
        failure << "timed out and was killed";
    else if (run.end == ProgramEnd::NotStarted)
        failure << "did not start";
    else
        failure << "exited with status " << run.exitStatus;
    return failure << "; it said:\n" << run.output;
}

} // namespace bt6::test
