#include "FigureTable.h"
#include "drums/Track.h"
#include "processor/standalone/StandaloneWorkflow.h"
#include "support/MessageLoop.h"
#include "support/PrivateHome.h"
#include "support/gui/StandaloneInstance.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace bt6 {
namespace {

/// Five minutes of stereo snare, replaced. The aim: 50 times real time. "timesRealTime" divides by the CPU time of
/// all threads, "wallTimesRealTime" by the wall clock.
void standaloneExport(benchmark::State& state)
{
    constexpr int rate = 44100, bars = 150;
    constexpr double bpm = 120.0, seconds = 300.0;
    const auto track = drums::renderTrack(drums::snarePart(bars, bpm), rate, seconds);

    const auto processor = test::makeStandaloneInstance();
    auto& workflow = processor->standalone();
    workflow.standaloneLoadFile(test::writeRecording(test::scratchPath("take.wav"), track.mix, rate, 2));
    test::pumpUntil([&] { return workflow.standaloneFileStatus().exportReady; });
    processor->loadout().loader.loadQubNow(core::Lane::Snare, drums::writeSet(test::scratchPath("snare.qub")));

    double wallSeconds = 0.0;
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        std::optional<ExportOutcome> outcome;
        workflow.standaloneExport(juce::File(test::scratchPath("out.wav")), [&](auto ended, auto) { outcome = ended; });
        test::pumpUntil([&] { return outcome.has_value(); });
        if (outcome != ExportOutcome::Done)
            return state.SkipWithError("the export did not finish");
        wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    }
    state.counters["wallTimesRealTime"] = seconds * static_cast<double>(state.iterations()) / wallSeconds;
    state.counters["timesRealTime"] = {seconds, benchmark::Counter::kIsIterationInvariantRate};
}
BENCHMARK(standaloneExport)->MeasureProcessCPUTime()->Iterations(1)->Unit(benchmark::kSecond);

using bench::Aim;
BT6_FIGURE({"Export of a 5 min stereo track", "standaloneExport", "wallTimesRealTime", Aim::AtLeast, 50.0, "x real time", "by the wall clock"});
BT6_FIGURE({"Export of a 5 min stereo track, by CPU", "standaloneExport", "timesRealTime", Aim::None, 0.0, "x real time", "CPU time of all threads"});

} // namespace
} // namespace bt6
