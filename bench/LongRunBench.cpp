#include "FigureTable.h"
#include "support/soak/LongRun.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace bt6 {
namespace {

/// An hour of song time in minute-long cycles. What an instance holds must stay flat: the slopes are fitted over the
/// cycles after the first third, once every cache and pool has reached its size. The aim: no growth. The capture ring
/// is the exception: it keeps the windows of the hits heard until it holds its capacity, hours of playing later, so
/// its share is given apart.
/// The shorter run is a quick look, for the same figures in a few minutes.
void longRun(benchmark::State& state)
{
    const auto cycleCount = static_cast<int>(state.range(0));
    const test::LongRunPlan plan{.cycleSeconds = static_cast<double>(state.range(1))};
    for (auto _ : state) {
        const auto before = test::processResources();
        test::LongRun run(plan);
        std::vector<test::CycleReport> cycles;
        int blocksNotFinite = 0, failedLoads = 0, failedRounds = 0, documentEdits = 0;
        float quietest = 1.0f;
        for (int cycle = 0; cycle < cycleCount; ++cycle) {
            const auto& report = cycles.emplace_back(run.runCycle());
            std::fprintf(stderr, "cycle %2d: %7.1f MB, %3d threads, %3d descriptors\n", cycle,
                         report.resources.residentMb, report.resources.threads, report.resources.descriptors);
            blocksNotFinite += report.blocksNotFinite;
            failedLoads += report.failedLoads;
            failedRounds += report.failedRounds;
            documentEdits += report.documentEdits;
            quietest = std::min(quietest, report.loudest);
        }

        const auto later = std::span(cycles).subspan(cycles.size() / 3);
        const auto trend = test::trendOf(later);
        const auto& last = cycles.back().resources;
        state.counters["startMB"] = before.residentMb;
        state.counters["firstCycleMB"] = cycles.front().resources.residentMb;
        state.counters["endMB"] = last.residentMb;
        state.counters["MBPerCycle"] = trend.residentMb;
        state.counters["captureWindowsMB"] = cycles.back().captureWindowsMb;
        state.counters["MBPerCycleBesidesCaptureWindows"] = trend.residentBesidesCaptureWindowsMb;
        state.counters["threads"] = last.threads;
        state.counters["threadsPerCycle"] = trend.threads;
        state.counters["descriptors"] = last.descriptors;
        state.counters["descriptorsPerCycle"] = trend.descriptors;
        state.counters["blocksNotFinite"] = blocksNotFinite;
        state.counters["failedLoads"] = failedLoads;
        state.counters["failedEditorRounds"] = failedRounds;
        state.counters["documentEdits"] = documentEdits;
        state.counters["quietestCyclePeak"] = quietest;
    }
}
BENCHMARK(longRun)->Args({60, 60})->Args({12, 10})->Iterations(1)->Unit(benchmark::kSecond);

using bench::Aim;
BT6_FIGURE({"An hour of loops, loads, modes and editors: memory growth", "longRun/60/60", "MBPerCycle", Aim::None, 0.0, "MB a cycle"});
BT6_FIGURE({"An hour of loops, loads, modes and editors: memory growth besides the captured hits' windows", "longRun/60/60", "MBPerCycleBesidesCaptureWindows", Aim::None, 0.0, "MB a cycle"});
BT6_FIGURE({"An hour of loops, loads, modes and editors: thread growth", "longRun/60/60", "threadsPerCycle", Aim::AtMost, 0.0, "a cycle"});
BT6_FIGURE({"An hour of loops, loads, modes and editors: descriptor growth", "longRun/60/60", "descriptorsPerCycle", Aim::AtMost, 0.0, "a cycle"});

} // namespace
} // namespace bt6
