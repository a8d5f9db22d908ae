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

/// The aim: under 100 MB for each prepared instance without a set.
void instanceMemory(benchmark::State& state)
{
    std::list<test::PluginHost> hosts;
    const double before = residentMegabytes();
    for (auto _ : state) {
        auto& host = hosts.emplace_back(std::make_unique<Brontal6AudioProcessor>());
        host.prepare(rate, 512);
        host.play(test::noise(static_cast<std::size_t>(rate)));
    }
    state.counters["MB"] = (residentMegabytes() - before) / static_cast<double>(hosts.size());
}
BENCHMARK(instanceMemory)->Iterations(8)->Unit(benchmark::kMillisecond);

/// A snare track replaced, by block size.
void instancePlayback(benchmark::State& state)
{
    const auto track = drums::renderTrack(drums::snarePart(4, 120.0), rate);
    test::PluginHost host(std::make_unique<Brontal6AudioProcessor>());
    host.restoreState(test::stateOf({test::laneSetsChunk({{Lane::Snare, drums::writeSet(test::scratchPath("snare.qub"))}})}));
    host.prepare(rate, static_cast<int>(state.range(0)));

    for (auto _ : state)
        benchmark::DoNotOptimize(host.play(track.mix));
    state.counters["timesRealTime"] = {static_cast<double>(track.mix.size()) / rate, benchmark::Counter::kIsIterationInvariantRate};
}
BENCHMARK(instancePlayback)->Arg(64)->Arg(512)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace bt6
