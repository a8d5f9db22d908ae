#include "FigureTable.h"
#include "drums/Track.h"
#include "ui/qubedit/logic/HitFinder.h"

#include <benchmark/benchmark.h>

#include <map>

namespace {

using namespace bt6;
namespace logic = bt6::ui::qubedit::logic;

constexpr double captureRate = 48000.0;

/// A snare played twice a second for `seconds`, at rising and falling force.
const drums::Track& snareTake(double seconds)
{
    static std::map<double, drums::Track> takes;
    auto found = takes.find(seconds);
    if (found == takes.end()) {
        std::vector<drums::Note> notes;
        for (int i = 0; i < static_cast<int>(seconds * 2.0) - 1; ++i)
            notes.push_back({0.25 + 0.5 * i,
                             {.drum = drums::Drum::Snare,
                              .force = 0.3f + 0.05f * static_cast<float>(i % 12),
                              .seed = static_cast<std::uint32_t>(i + 1)}});
        found = takes.emplace(seconds, drums::renderTrack(notes, captureRate, seconds)).first;
    }
    return found->second;
}

/// The scan that one capture tick runs over everything captured so far.
void captureScan(benchmark::State& state)
{
    const drums::Track& take = snareTake(static_cast<double>(state.range(0)));
    std::size_t hits = 0;
    for (auto _ : state) {
        logic::HitFinder finder;
        hits = finder.findHits(take.mix, captureRate).size();
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = static_cast<double>(hits);
}

BENCHMARK(captureScan)->Arg(60)->Arg(10)->Unit(benchmark::kMillisecond);

using bt6::bench::Aim;
using bt6::bench::wallMs;
BT6_FIGURE({"Live capture, one scan of 60 s of 48 kHz audio (a worker's, not the tick's)", "captureScan/60", wallMs,
            Aim::None, 0.0, "ms"});
BT6_FIGURE({"Hit finding over 10 s of 48 kHz audio, as AUTO-TRIM of a 10 s sample", "captureScan/10", wallMs, Aim::None,
            0.0, "ms"});

} // namespace
