/*
 * Times the analysis of a snare lane against the length of the track. A source repeats one
 * rendered loop as if it were a long two-channel recording, and the benchmark passes it to
 * analyzeLaneSource afresh in each iteration. The time taken becomes a multiple of real time,
 * which the figures at the end pick out by run name and counter.
 */
#include "FigureTable.h"
#include "drums/Track.h"
#include "map/analysis/AnalyzeLane.h"
#include "support/TrackerRuns.h"

#include <benchmark/benchmark.h>

namespace {

using namespace bt6;

constexpr int rate = 48000;

/// Eight bars of a snare part, over and over, so that an hour needs no memory.
class LoopedSnare final : public map::PcmSource {
public:
    explicit LoopedSnare(std::int64_t seconds) : length(seconds * rate) {}

    std::int64_t lengthSamples() const override { return length; }
    int numChannels() const override { return 2; }

private:
    /// In runs, so that the source costs little beside the analysis that it feeds.
    void readInside(int, std::int64_t start, std::span<float> dest) override
    {
        // Only the first run starts inside the loop, the later ones at 0. With a loop of 10
        // samples, a start of 27 and 8 samples wanted, it copies 3 from offset 7, then 5 from
        // offset 0. The channel is ignored, so both get the same samples.
        for (auto from = static_cast<std::size_t>(start % std::ssize(loop)); !dest.empty(); from = 0) {
            const std::size_t run = std::min(dest.size(), loop.size() - from);
            std::copy_n(loop.begin() + static_cast<std::ptrdiff_t>(from), run, dest.begin());
            dest = dest.subspan(run);
        }
    }

    std::int64_t length;
    std::vector<float> loop = drums::renderTrack(drums::snarePart(8, 120.0), rate).mix;
};

/// The arguments are the track's length in minutes, and whether gate, EQ and shaper are on.
void analyseLane(benchmark::State& state)
{
    const auto seconds = 60 * state.range(0);
    LoopedSnare source(seconds);
    map::AnalysisInput input{.detect = test::fullTracker(rate, 0.1f), .collectTails = true, .streamPreChain = true};
    input.preChain.gate.on = input.preChain.preEq.on = input.preChain.preShaper.on = state.range(1) != 0;
    input.preChain.preEq.bands[0].gainDb = 6.0f;
    input.preChain.preShaper.attack = 30.0f;

    for (auto _ : state) {
        core::SerialRing ring;
        state.counters["hits"] =
            static_cast<double>(map::analyzeLaneSource(source, core::Lane::Snare, input, &ring).hits.size());
    }
    // The rate multiplies the track's seconds by the iterations and divides by the time spent: 300
    // s analysed in 2 s reads 150.
    state.counters["timesRealTime"] = {static_cast<double>(seconds), benchmark::Counter::kIsIterationInvariantRate};
}

BENCHMARK(analyseLane)->ArgsProduct({{5, 20, 60}, {0, 1}})->Unit(benchmark::kMillisecond);

using bt6::bench::Aim;
BT6_FIGURE({"Lane analysis, 5 min track", "analyseLane/5/0", "timesRealTime", Aim::AtLeast, 100.0, "x real time"});
BT6_FIGURE({"Lane analysis, 20 min track", "analyseLane/20/0", "timesRealTime", Aim::AtLeast, 100.0, "x real time", "linear: the same rate"});
BT6_FIGURE({"Lane analysis, 60 min track", "analyseLane/60/0", "timesRealTime", Aim::AtLeast, 100.0, "x real time", "linear: the same rate"});
BT6_FIGURE({"Lane analysis, 5 min, gate, EQ and shaper on", "analyseLane/5/1", "timesRealTime", Aim::None, 0.0, "x real time"});

} // namespace
