#pragma once

#include "platform/ProgramOutput.h"

#include <gtest/gtest.h>

namespace bt6::test {

/// Passes when the program exited with status 0. Otherwise it says how the program ended (on a signal, with a
/// status, or not at all) and what it printed: a crash never passes as an exit.
::testing::AssertionResult exitedCleanly(const platform::ProgramOutput& run);

} // namespace bt6::test
