// What the spectrum of one captured hit costs the worker thread that computes it.

#include "FigureTable.h"
#include "drums/Track.h"
#include "map/spectra/HitEmbeddingFile.h"
#include "map/spectra/HitSpectrumAnalyzer.h"

#include <benchmark/benchmark.h>

namespace bt6::bench {
namespace {

namespace layout = map::spectrumLayout;

/// A snare at 0.25 s, in the snippet that the capture feed hands over: 82 ms before it and 207 ms after. With the
/// shipped tables (argument 1) or zero tables, with which the network looks at the hit only once.
void hitSpectrum(benchmark::State& state)
{
    const auto rate = static_cast<int>(state.range(0));
    const bool trained = state.range(1) != 0;
    const auto track = drums::renderTrack(drums::pulse({}, 1, 1.0), rate, 1.0).mix;
    const int before = rate * 82 / 1000;
    const auto snippet = std::span<const float>(track).subspan(rate / 4 - before, before + rate * 207 / 1000);
    const auto analyzer = std::make_unique<map::HitSpectrumAnalyzer>(
        trained ? map::loadHitEmbedding(map::shippedHitEmbeddingPath()) : map::HitEmbeddingWeights{});
    const map::HitSpectrumRequest request{{.windowStart = rate / 4, .rate = rate}, before, snippet};
    map::HitSpectrum spectrum{};
    for ([[maybe_unused]] auto pass : state)
        benchmark::DoNotOptimize(analyzer->analyze(request, spectrum));
    state.counters["blocks"] = spectrum[layout::firstBlock + layout::blockSize] != 0.0f ? 5 : 1;
}
BENCHMARK(hitSpectrum)->Args({44100, 1})->Args({48000, 1})->Args({44100, 0})->Unit(benchmark::kMillisecond);

BT6_FIGURE({"Hit spectrum of a captured hit, 44.1 kHz", "hitSpectrum/44100/1", cpuMs, Aim::None, 0.0, "ms",
            "worker thread, shipped tables"});
BT6_FIGURE({"Hit spectrum of a captured hit, 48 kHz", "hitSpectrum/48000/1", cpuMs, Aim::None, 0.0, "ms",
            "worker thread, shipped tables"});
BT6_FIGURE({"Hit spectrum of a captured hit, one look", "hitSpectrum/44100/0", cpuMs, Aim::None, 0.0, "ms",
            "worker thread, zero tables"});

} // namespace
} // namespace bt6::bench
