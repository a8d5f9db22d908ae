/*
 * Measures the standalone program's path from a recording to an exported file, once for a long
 * stereo track and once for a short recording with a false size in its header. Both benchmarks
 * load a file, wait until it is ready, start the export and wait for its callback, since loading
 * and exporting finish later than the calls that start them. The results go into counters, which
 * the figures at the end compare with their targets.
 */
#include "FigureTable.h"
#include "drums/Track.h"
#include "import/AudioFileReader.h"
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
    // At 120 bpm a beat takes 0.5 s, so 150 bars of four beats last exactly these 300 s.
    constexpr double bpm = 120.0, seconds = 300.0;
    const auto track = drums::renderTrack(drums::snarePart(bars, bpm), rate, seconds);

    const auto processor = test::makeStandaloneInstance();
    auto& workflow = processor->standalone();
    workflow.standaloneLoadFile(test::writeRecording(test::scratchPath("take.wav"), track.mix, rate, 2));
    // The export may only start once the file is ready. Waiting here, before the loop, also keeps
    // the load out of the measured time.
    test::pumpUntil([&] { return workflow.standaloneFileStatus().exportReady; });
    processor->loadout().loader.loadQubNow(core::Lane::Snare, drums::writeSet(test::scratchPath("snare.qub")));

    double wallSeconds = 0.0;
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        std::optional<ExportOutcome> outcome;
        // The callback writes to a local variable by reference, so this iteration must not go on
        // before it has been called. The wait below sees to that.
        workflow.standaloneExport(juce::File(test::scratchPath("out.wav")), [&](auto ended, auto) { outcome = ended; });
        test::pumpUntil([&] { return outcome.has_value(); });
        // An empty optional also differs from Done, so a missing outcome is reported as a failure
        // like any other.
        if (outcome != ExportOutcome::Done)
            return state.SkipWithError("the export did not finish");
        wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    }
    // An export of 6 s gives 300 / 6 = 50, just enough for the aim.
    state.counters["wallTimesRealTime"] = seconds * static_cast<double>(state.iterations()) / wallSeconds;
    // The library multiplies the value by the iterations and divides by the CPU time, which
    // MeasureProcessCPUTime takes from the whole process. Four threads busy for 6 s use 24 s, so
    // the result would be 12.5 where the wall clock says 50.
    state.counters["timesRealTime"] = {seconds, benchmark::Counter::kIsIterationInvariantRate};
}
BENCHMARK(standaloneExport)->MeasureProcessCPUTime()->Iterations(1)->Unit(benchmark::kSecond);

/// A recording of 3 s whose header claims 700 MB of audio: it loads as the 3 s that it holds and exports as those,
/// each in well under a second. "loadMs" runs from the load's start until the file can be exported, "exportMs" is
/// the export's wall time, and "exportedSeconds" the length of the file written.
void recordingThatClaimsMore(benchmark::State& state)
{
    constexpr int rate = 44100;
    constexpr double seconds = 3.0;
    const auto track = drums::renderTrack(drums::snarePart(1, 120.0), rate, seconds);
    // 3 s are 132,300 frames, so the claimed size would mean over 5,000 bytes a frame. The audio
    // itself is written in full before the field is changed.
    const auto file = test::withField(test::writeRecording(test::scratchPath("claims more.wav"), track.mix, rate, 1),
                                      "data", 4, 700'000'000);

    const auto processor = test::makeStandaloneInstance();
    auto& workflow = processor->standalone();
    // Loaded before the clock starts, so "loadMs" covers the recording alone.
    processor->loadout().loader.loadQubNow(core::Lane::Snare, drums::writeSet(test::scratchPath("snare.qub")));
    const auto out = test::scratchPath("claims more out.wav");
    using Clock = std::chrono::steady_clock;
    const auto msSince = [](Clock::time_point start) {
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    };
    for (auto _ : state) {
        auto started = Clock::now();
        workflow.standaloneLoadFile(file);
        test::pumpUntil([&] { return workflow.standaloneFileStatus().exportReady; });
        // A plain counter keeps the last value assigned to it, which is enough for the single
        // iteration registered below.
        state.counters["loadMs"] = msSince(started);

        // The clock restarts here, so the export's time does not contain the load's.
        started = Clock::now();
        std::optional<ExportOutcome> outcome;
        workflow.standaloneExport(juce::File(out), [&](auto ended, auto) { outcome = ended; });
        test::pumpUntil([&] { return outcome.has_value(); });
        if (outcome != ExportOutcome::Done)
            return state.SkipWithError("the export did not finish");
        state.counters["exportMs"] = msSince(started);
    }
    // Read back from disk after the loop, so that the length comes from the file itself and not
    // from what the workflow reports, and the reading is not timed.
    const auto written = core::readAudioFile(out);
    if (!written)
        return state.SkipWithError("the exported file cannot be read");
    state.counters["exportedSeconds"] = static_cast<double>(written->frames) / written->sampleRate;
}
BENCHMARK(recordingThatClaimsMore)->Iterations(1)->Unit(benchmark::kMillisecond);

using bench::Aim;
// The wall clock carries the target, as it is what a user waits for; the CPU figure at the end has
// none.
BT6_FIGURE({"Export of a 5 min stereo track", "standaloneExport", "wallTimesRealTime", Aim::AtLeast, 50.0, "x real time", "by the wall clock"});
BT6_FIGURE({"A 3 s recording whose header claims 700 MB: load", "recordingThatClaimsMore", "loadMs", Aim::Below, 1000.0,
            "ms", "by the wall clock"});
BT6_FIGURE({"A 3 s recording whose header claims 700 MB: export", "recordingThatClaimsMore", "exportMs", Aim::Below,
            1000.0, "ms", "by the wall clock"});
BT6_FIGURE({"A 3 s recording whose header claims 700 MB: length exported", "recordingThatClaimsMore", "exportedSeconds",
            Aim::None, 0.0, "s", "as long as the intact file's export, with its tails"});
BT6_FIGURE({"Export of a 5 min stereo track, by CPU", "standaloneExport", "timesRealTime", Aim::None, 0.0, "x real time", "CPU time of all threads"});

} // namespace
} // namespace bt6
