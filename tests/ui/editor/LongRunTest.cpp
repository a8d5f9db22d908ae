#include "support/soak/LongRun.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cstdio>
#include <string>
#include <vector>

namespace bt6::test {
namespace {

/// A leak that comes with some change of the session grows by at least one thread or descriptor a cycle, so a few
/// short cycles show it. Memory needs the hour of `make bench ONLY=longRun` to settle.
TEST(LongRun, EachCycleOfLoopsLoadsModesAndEditorsLeavesThreadsAndDescriptorsAsTheyWere)
{
    constexpr int warmCycles = 4, measuredCycles = 8;
    LongRun run({.cycleSeconds = 10.0});
    std::vector<CycleReport> cycles;
    std::string table;
    for (int cycle = 0; cycle < warmCycles + measuredCycles; ++cycle) {
        const auto& report = cycles.emplace_back(run.runCycle());
        EXPECT_EQ(report.blocksNotFinite, 0) << cycle;
        EXPECT_EQ(report.failedLoads, 0) << cycle;
        EXPECT_EQ(report.failedRounds, 0) << cycle;
        EXPECT_GT(report.documentEdits, 0) << cycle;
        EXPECT_GT(report.loudest, 0.05f) << cycle;
        table += juce::String::formatted("cycle %2d: %7.1f MB, %3d threads (%3d lasting), %3d descriptors\n", cycle,
                                         report.resources.residentMb, report.resources.threads, report.lastingThreads,
                                         report.resources.descriptors)
                     .toStdString();
    }

    const auto trend = trendOf(std::span(cycles).subspan(warmCycles));
    std::printf("%sresident memory per cycle: %+.2f MB\n", table.c_str(), trend.residentMb);
    EXPECT_LT(trend.threads, 0.5) << table;
    EXPECT_LT(trend.descriptors, 0.5) << table;
}

} // namespace
} // namespace bt6::test
