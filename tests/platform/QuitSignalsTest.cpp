/*
 * Raises each quit signal twice in a child process: the first must arrive through the descriptor,
 * the second must kill the child.
 */
#include "platform/QuitSignals.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

namespace bt6::platform {
namespace {

// In a child, so that the handlers stay out of the other tests' process.
TEST(QuitSignalsDeathTest, TheFirstRequestIsReadFromTheDescriptorAndASecondEndsTheProgram)
{
    // This style runs the test program afresh for the child instead of continuing from a fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const int number : {SIGINT, SIGTERM, SIGHUP}) {
        // Only death by the signal itself passes. Exit code 1 means that setting up the watch
        // failed, 2 that the first signal was not read exactly once, and 3 that the second was
        // survived.
        EXPECT_EXIT(
            {
                const int descriptor = watchQuitSignals();
                if (descriptor < 0 || watchQuitSignals() != descriptor || takeQuitSignal(descriptor) != 0)
                    std::_Exit(1);
                std::raise(number);
                if (takeQuitSignal(descriptor) != number || takeQuitSignal(descriptor) != 0)
                    std::_Exit(2);
                std::raise(number);
                std::_Exit(3);
            },
            ::testing::KilledBySignal(number), "")
            << number;
    }
}

} // namespace
} // namespace bt6::platform
