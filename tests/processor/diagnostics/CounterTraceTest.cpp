/*
 * Runs the processor's timer by hand and counts log lines to show that a counter is written once
 * for each move, not on each tick.
 */
#include "core/log/Log.h"
#include "processor/RunningInstance.h"

#include <gtest/gtest.h>

namespace bt6::test {
namespace {

struct CounterTrace : testing::Test, RunningInstance {
    CounterTrace() { host.prepare(rate, blockSize); }

    static std::size_t linesOf(const std::string& line)
    {
        const auto text = log::recentText();
        std::size_t count = 0;
        for (auto at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
            ++count;
        return count;
    }
};

TEST_F(CounterTrace, AMovedCounterIsLoggedOnceAndAnUnmovedOneNotAgain)
{
    processor.timerCallback();
    auto& rewinds = context.engine.transport().rewinds;
    // The closing newline keeps a count of 1 from matching 10.
    const auto lineFor = [](auto count) { return "D 0x0171 " + std::to_string(count) + '\n'; };

    for (int round = 0; round < 2; ++round) {
        ++rewinds;
        const auto line = lineFor(rewinds.load());
        // Counted as a difference, since the recent log may already hold the same line.
        const auto before = linesOf(line);
        for (int tick = 0; tick < 3; ++tick)
            processor.timerCallback();
        EXPECT_EQ(linesOf(line), before + 1) << line;
    }
}

} // namespace
} // namespace bt6::test
