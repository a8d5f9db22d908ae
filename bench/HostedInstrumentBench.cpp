/*
 * Measures what a hosted VST3 instrument costs the thread that renders it. The bench prepares the
 * host, loads the test synth asynchronously while it pumps the message loop, then renders blocks
 * back to back with a note at regular intervals. The thread's CPU time over the length of the
 * audio gives the share of a core that the figure judges.
 */
#include "FigureTable.h"
#include "hosting/BTPluginHost.h"
#include "support/MessageLoop.h"
#include "support/PrivateHome.h"

#include <benchmark/benchmark.h>

#include <ctime>

namespace bt6 {
namespace {

constexpr double rate = 44100.0;
constexpr int blockFrames = 128;
constexpr double blockSeconds = blockFrames / rate;
// 86 blocks of 128 frames are 11008 frames, or 0.2496 s.
constexpr int blocksBetweenHits = 86; ///< four hits a second

double threadCpuSeconds()
{
    // This clock counts the calling thread alone, so neither waiting nor the work of other threads
    // is in the result.
    timespec time{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
    return static_cast<double>(time.tv_sec) + 1e-9 * static_cast<double>(time.tv_nsec);
}

/// The test synth in the plug-in host, played a snare note four times a second, each ending a block later; reports
/// the audio thread's share of a core ("core%").
void hostedToneSynth(benchmark::State& state)
{
    BTPluginHost host;
    host.prepare(rate, blockFrames);
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile(found, juce::String(test::buildPath("test-plugins/Test Tone Synth.vst3")));
    if (found.isEmpty()) {
        state.SkipWithError("the test synth was not built");
        return;
    }
    bool loaded = false;
    host.loadAsync(*found.getFirst(), [&](const juce::String& error) { loaded = error.isEmpty(); });
    test::pumpUntil([&] { return host.hasInstance() || loaded; });

    const std::array<midi::MidiEvent, 1> noteOn{{{0, {0x90, 38, 100}}}}, noteOff{{{0, {0x80, 38, 0}}}};
    // 10 s make 3445 blocks and the full form's 60 s make 20671; the fraction of a block is
    // dropped.
    const int blocks = static_cast<int>((bench::fullForm() ? 60.0 : 10.0) * rate / blockFrames);
    for (auto _ : state) {
        const double before = threadCpuSeconds();
        for (int block = 0; block < blocks; ++block) {
            const int phase = block % blocksBetweenHits;
            const auto events = phase == 0 ? std::span<const midi::MidiEvent>(noteOn)
                              : phase == 1 ? std::span<const midi::MidiEvent>(noteOff)
                                           : std::span<const midi::MidiEvent>();
            benchmark::DoNotOptimize(host.render(events, blockFrames));
        }
        // For example, 0.05 s of CPU over 3445 blocks, which last about 10 s, is 0.5 %.
        state.counters["core%"] = 100.0 * (threadCpuSeconds() - before) / (blocks * blockSeconds);
    }
}
BENCHMARK(hostedToneSynth)->Iterations(1)->Unit(benchmark::kMillisecond);

using bench::Aim;
BT6_FIGURE({"A hosted instrument plug-in (the test synth), 128 frames", "hostedToneSynth", "core%", Aim::Below, 0.5,
            "% of a core"});

} // namespace
} // namespace bt6
