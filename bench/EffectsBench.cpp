/*
 * Measures what the convolution reverb, the channel strip, the sample voices and the drum synth
 * each cost on their own, as a share of one core in real time. A benchmark first sets up its
 * object and then hands runBlocks a callback, which is timed block after block on the same noise.
 * The figures at the end pick runs by name and tie their "core%" to a target, or to none.
 */
#include "FigureTable.h"
#include "dsp/reverb/ConvolutionReverb.h"
#include "dsp/strip/ChannelStrip.h"
#include "engine/voices/SynthVoice.h"
#include "engine/voices/VoiceBank.h"
#include "support/SignalInstrument.h"

#include <benchmark/benchmark.h>

#include <ctime>

namespace bt6 {
namespace {

constexpr double rate = 44100.0;
// A block lasts 128 / 44100 s, about 2.9 ms, so 43 of them make the 0.125 s between two hits.
constexpr std::size_t blockFrames = 128;
/// Eight hits a second.
constexpr std::int64_t blocksPerHit = 43;

/// Times `process(left, right, blockIndex)` on blocks of noise, and reports its share of a core in real time.
template <class Process>
void runBlocks(benchmark::State& state, Process process)
{
    const test::Signal input = test::noise(blockFrames);
    test::Signal left, right;
    std::int64_t block = 0;
    // Counts the CPU time of the whole process, not just of this thread.
    const std::clock_t started = std::clock();
    for (auto _ : state) {
        // The callbacks render in place, so without this refill one block's output would be the
        // next one's input. The copy is timed too.
        left = right = input;
        process(left, right, block++);
        benchmark::DoNotOptimize(left.data());
    }
    const double cpuSeconds = static_cast<double>(std::clock() - started) / CLOCKS_PER_SEC;
    // 1000 blocks are about 2.9 s of audio, so 0.029 s of CPU time for them would read as 1 %.
    state.counters["core%"] = 100.0 * cpuSeconds / (static_cast<double>(block) * blockFrames / rate);
}

void reverbOfSeconds(benchmark::State& state)
{
    // An argument of 12 gives 529,200 frames, over 4,000 blocks. They are run in before runBlocks
    // starts its clock, which keeps them out of the figure.
    const auto length = static_cast<std::size_t>(static_cast<double>(state.range(0)) * rate);
    reverb::ConvolutionReverb reverb;
    reverb.prepare(rate, 12.0, 0);
    reverb.loadImpulse(test::noise(length, 1), test::noise(length, 2));
    reverb.setEnabled(true);
    // Until the input has filled the whole impulse, most partitions are skipped as silent.
    test::Signal runIn = test::noise(length), runInRight = runIn;
    reverb.renderWet(runIn, runInRight);
    runBlocks(state, [&](auto& left, auto& right, std::int64_t) { reverb.renderWet(left, right); });
}
BENCHMARK(reverbOfSeconds)->Arg(2)->Arg(12);

void channelStrip(benchmark::State& state, bool on)
{
    dsp::ChannelStripSettings settings{.gate = {on}, .postEq = {on}, .shaper = {on, 50, 50}};
    // Both variants get the same 3 dB bands, so they differ only in the flags that switch the
    // stages on.
    for (dsp::EqBand& band : settings.postEq.bands)
        band.gainDb = 3.0f;
    settings.preEq = settings.postEq;
    settings.preShaper = settings.shaper;
    dsp::ChannelStrip strip;
    strip.setSampleRate(rate);
    runBlocks(state, [&](auto& left, auto& right, std::int64_t) {
        // Configured anew for each block, so the figure includes that cost.
        strip.configure(settings);
        strip.processFull(left, right);
    });
}
BENCHMARK_CAPTURE(channelStrip, neutral, false);
BENCHMARK_CAPTURE(channelStrip, everythingOn, true);

/// Half-second stereo samples, so four voices sound at a time.
void sampleVoices(benchmark::State& state, double pitch, double speed)
{
    const test::SignalInstrument set({{test::noise(22050, 1), test::noise(22050, 2)}});
    engine::DetectParams params;
    params.pitchRatio = pitch;
    params.speedRatio = speed;
    engine::HitRecord hit{.level = 1.0f, .pick = {.sampleId = 1}, .match = {.fraction = 0.3f}};
    engine::VoiceBank bank;
    bank.prepare({.blockSize = blockFrames});
    runBlocks(state, [&](auto& left, auto& right, std::int64_t block) {
        // The list of hits has length 1 on blocks 0, 43, 86 and so on, and length 0 between them.
        bank.render({&set.instrument, params}, {&hit, block % blocksPerHit == 0 ? 1u : 0u}, 0, left, right);
    });
}
BENCHMARK_CAPTURE(sampleVoices, unpitched, 1.0, 1.0);
BENCHMARK_CAPTURE(sampleVoices, pitchedDown, 0.9, 0.9);
BENCHMARK_CAPTURE(sampleVoices, pitchedUp, 1.1, 1.1);
BENCHMARK_CAPTURE(sampleVoices, stretched, 1.1, 1.0);

void drumSynth(benchmark::State& state)
{
    engine::SynthVoice synth;
    synth.prepare(rate, 1);
    runBlocks(state, [&](auto& left, auto& right, std::int64_t block) {
        if (block % blocksPerHit == 0)
            synth.trigger(0, 1.0f);
        synth.render(left, right);
    });
}
BENCHMARK(drumSynth);

using bench::Aim;
// The second string has to match the run's name, here the function and its argument; otherwise the
// figure counts as not run.
BT6_FIGURE({"Stereo reverb of 12 s, 44.1 kHz, 128 frames", "reverbOfSeconds/12", "core%", Aim::Below, 3.0, "% of a core"});
BT6_FIGURE({"Four stretched voices, eight hits a second", "sampleVoices/stretched", "core%", Aim::None, 0.0, "% of a core"});
BT6_FIGURE({"Drum synth, eight hits a second", "drumSynth", "core%", Aim::None, 0.0, "% of a core"});

} // namespace
} // namespace bt6
