#include "FigureTable.h"
#include "drums/Sets.h"
#include "drums/Track.h"
#include "processor/Brontal6AudioProcessor.h"
#include "support/PrivateHome.h"
#include "support/gui/PluginHost.h"
#include "support/gui/StateBytes.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <list>

namespace bt6 {
namespace {

constexpr double rate = 48000.0;

double residentMegabytes()
{
    constexpr double megabytesPerPage = 4096.0 / 1e6;
    double totalPages = 0.0, residentPages = 0.0;
    std::ifstream("/proc/self/statm") >> totalPages >> residentPages;
    return residentPages * megabytesPerPage;
}

/// The aim: under 150 ms.
void instanceCreation(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(std::make_unique<Brontal6AudioProcessor>());
}
BENCHMARK(instanceCreation)->Unit(benchmark::kMillisecond);

/// What each instance without a set adds, when made and once it has played. The aim: under 100 MB.
void instanceMemory(benchmark::State& state)
{
    constexpr int instances = 8, blockSize = 512, blocks = 100;
    const auto block = test::noise(blockSize);
    for (auto _ : state) {
        std::list<test::PluginHost> hosts;
        const double before = residentMegabytes();
        for (int i = 0; i < instances; ++i)
            hosts.emplace_back(std::make_unique<Brontal6AudioProcessor>());
        state.counters["madeMB"] = (residentMegabytes() - before) / instances;

        for (auto& host : hosts) {
            host.prepare(rate, blockSize);
            for (int i = 0; i < blocks; ++i)
                host.play(block);
        }
        state.counters["playingMB"] = (residentMegabytes() - before) / instances;
    }
}
BENCHMARK(instanceMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

/// A snare track replaced, by block size.
void instancePlayback(benchmark::State& state)
{
    const auto track = drums::renderTrack(drums::snarePart(4, 120.0), rate);
    test::PluginHost host(std::make_unique<Brontal6AudioProcessor>());
    host.restoreState(
        test::stateOf({test::laneSetsChunk({{Lane::Snare, drums::writeSet(test::scratchPath("snare.qub"))}})}));
    host.prepare(rate, static_cast<int>(state.range(0)));

    for (auto _ : state)
        benchmark::DoNotOptimize(host.play(track.mix));
    state.counters["timesRealTime"] = {static_cast<double>(track.mix.size()) / rate,
                                       benchmark::Counter::kIsIterationInvariantRate};
}
BENCHMARK(instancePlayback)->Arg(64)->Arg(512)->Unit(benchmark::kMillisecond);

using bench::Aim;
using bench::wallMs;
BT6_FIGURE({"Instance creation", "instanceCreation", wallMs, Aim::Below, 150.0, "ms"});
BT6_FIGURE({"Instance memory, made, no set", "instanceMemory", "madeMB", Aim::Below, 100.0, "MB"});
BT6_FIGURE({"Instance memory, prepared at 48 kHz and playing, no set", "instanceMemory", "playingMB", Aim::Below, 100.0, "MB"});
BT6_FIGURE({"One snare lane through the plug-in, 64 frames", "instancePlayback/64", "timesRealTime", Aim::None, 0.0, "x real time"});

} // namespace
} // namespace bt6
