// What detection costs the audio thread. "percentOfCore" is CPU time per second of one stereo lane, in blocks of 128.

#include "FigureTable.h"
#include "core/Lane.h"
#include "drums/Track.h"
#include "support/TrackerRuns.h"

#include <benchmark/benchmark.h>

namespace bt6::bench {

namespace {

constexpr int blockLength = 128;
constexpr double trackSeconds = 4.0;
constexpr float threshold = 0.05f;

std::vector<float> trackOf(drums::Drum drum, double rate)
{
    return drums::renderTrack(drums::pulse({.drum = drum}, 15, 0.25), rate, trackSeconds).mix;
}

template <typename Process>
void measureLoad(benchmark::State& state, std::span<const float> track, Process process)
{
    for ([[maybe_unused]] auto pass : state)
        test::forEachBlock(track, blockLength, [&](std::int64_t, std::span<const float> block) {
            benchmark::DoNotOptimize(process(block));
        });
    state.counters["percentOfCore"] = {trackSeconds / 100.0,
                                       benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert};
}

void spectralTracker(benchmark::State& state)
{
    const auto rate = static_cast<double>(state.range());
    dsp::OnsetTracker tracker;
    tracker.prepare(test::fullTracker(rate, threshold), blockLength);
    tracker.levelHistoryOn = tracker.levelTestsOn = true;
    measureLoad(state, trackOf(drums::Drum::Snare, rate), [&](auto block) { return tracker.scan(block, block); });
}

/// The kick's two bands make it the dearest preset.
void envelopeTrigger(benchmark::State& state)
{
    const auto rate = static_cast<double>(state.range());
    dsp::EnvelopeTrigger trigger;
    trigger.prepare(test::liveTrigger(rate, core::Lane::Kick, threshold), blockLength);
    measureLoad(state, trackOf(drums::Drum::Kick, rate), [&](auto block) { return trigger.process(block, block); });
}

void alignOneHit(benchmark::State& state)
{
    constexpr double rate = 44100.0;
    detect::Al6 detector;
    detector.configure(test::fullDetector(rate), 1);
    test::learnMono(detector, 0, drums::render({.seed = 99}, rate));
    const auto capture =
        test::runTracker(test::fullTracker(rate, threshold), trackOf(drums::Drum::Snare, rate)).accepted.at(1);
    for ([[maybe_unused]] auto pass : state)
        benchmark::DoNotOptimize(detector.measureHit(capture.samples, 0, capture.position));
}

/// A kick lane's strokes in pairs, the first out of quiet and the second 150 ms later on its ring, with a hi-hat's
/// bleed between the pairs. The block that confirms a stroke on the ring also matches it against the attacks of the
/// lane's strokes out of quiet, the dearest block of a kick lane; scripts/worst-block-instructions counts each block's
/// instructions.
void kickOnItsRing(benchmark::State& state)
{
    const auto rate = static_cast<double>(state.range(0));
    const auto frames = state.range(1);
    std::vector<drums::Note> notes;
    constexpr int pairs = 18;
    constexpr double pairSeconds = 0.5;
    for (int pair = 0; pair < pairs; ++pair) {
        const double start = 0.25 + pair * pairSeconds;
        const auto seed = static_cast<std::uint32_t>(pair + 1);
        notes.push_back({start, {.drum = drums::Drum::Kick, .force = 0.9f, .seed = seed}});
        notes.push_back({start + 0.15, {.drum = drums::Drum::Kick, .force = 0.7f, .seed = seed + 100}});
        notes.push_back({start + 0.3, {.drum = drums::Drum::HiHat, .seed = seed}, 0.2f});
    }
    const auto track = drums::renderTrack(notes, rate, 0.25 + pairs * pairSeconds).mix;
    dsp::OnsetTracker tracker;
    tracker.prepare(test::fullTracker(rate, threshold), frames);
    tracker.levelHistoryOn = tracker.levelTestsOn = true;
    std::size_t hits = 0;
    for ([[maybe_unused]] auto pass : state) {
        tracker.reset();
        hits = 0;
        test::forEachBlock(
            track, static_cast<std::size_t>(frames), [&](std::int64_t start, std::span<const float> block) {
                tracker.advance(start, start);
                hits += static_cast<std::size_t>(std::ranges::count_if(
                    tracker.scan(block, block).captures, [](const auto& capture) { return capture.accepted; }));
            });
    }
    state.counters["hits"] = static_cast<double>(hits);
}

BENCHMARK(spectralTracker)->Arg(44100)->Arg(96000)->Arg(192000)->Unit(benchmark::kMillisecond);
BENCHMARK(envelopeTrigger)->Arg(44100)->Arg(96000)->Arg(192000)->Unit(benchmark::kMillisecond);
BENCHMARK(alignOneHit)->Unit(benchmark::kMicrosecond);
BENCHMARK(kickOnItsRing)->ArgNames({"rate", "block"})->ArgsProduct({{44100, 96000}, {32, 64, 512}})->Iterations(1);

BT6_FIGURE({"Spectral tracker, 44.1 kHz, 128 frames", "spectralTracker/44100", "percentOfCore", Aim::Below, 0.3, "% of a core"});
BT6_FIGURE({"Envelope trigger, 44.1 kHz, 128 frames", "envelopeTrigger/44100", "percentOfCore", Aim::Below, 0.3, "% of a core"});

} // namespace

} // namespace bt6::bench
