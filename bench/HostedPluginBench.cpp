#include "FigureTable.h"
#include "core/Lane.h"
#include "drums/Sets.h"
#include "drums/Track.h"
#include "params/Catalogue.h"
#include "support/MessageLoop.h"
#include "support/PrivateHome.h"
#include "support/gui/PluginHost.h"
#include "support/gui/StateBytes.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>

namespace bt6 {
namespace {

constexpr double rate = 44100.0;
constexpr int blockFrames = 128;
constexpr double blockSeconds = blockFrames / rate;

double cpuSeconds(clockid_t clock)
{
    timespec time{};
    clock_gettime(clock, &time);
    return static_cast<double>(time.tv_sec) + 1e-9 * static_cast<double>(time.tv_nsec);
}

/// A snare lane's input: the snare of a rock beat with the rest of the kit bleeding in.
const test::Signal& snareWithBleed()
{
    static const auto track = [] {
        auto notes = drums::rockBeat(bench::fullForm() ? 8 : 4, 108.0);
        for (auto& note : notes)
            note.gain = note.stroke.drum == drums::Drum::Snare ? 1.0f : 0.15f;
        return drums::renderTrack(notes, rate, bench::fullForm() ? 14.0 : 7.0).mix;
    }();
    return track;
}

/// Every lane with the set, its strip's gate, equalisers and shaper on and its reverb mixed in.
test::Chunk stripsAndReverbsOnEveryLane()
{
    const std::pair<const char*, float> settings[] = {{"gate.on", 1},   {"eq.on", 1},          {"preeq.on", 1},
                                                      {"shaper.on", 1}, {"shaper.attack", 30}, {"verb.on", 1},
                                                      {"verb.mix", 30}};
    std::map<std::string, float> values;
    for (int lane = 0; lane < core::laneCount; ++lane)
        for (const auto& [suffix, value] : settings)
            values[params::laneParamId(lane, suffix)] = value;
    return test::parametersChunk(values);
}

/// The built VST3 plug-in in a host, fed 128-frame blocks from a host thread while this one runs the message loop, as
/// a host does: one snare lane with a set of nine layers, or that set on all six lanes with their strips and reverbs
/// on while the input feeds the snare lane. Paced blocks keep the time of an audio device; unpaced ones follow each
/// other at once, faster than the sample streamer reads the voices' tails, so some voices play their resident heads
/// alone and a playing block's cost moves a little from run to run (scripts/block-instructions counts a paced run's
/// instructions, which hold still). Reports the audio thread's CPU per block ("us/block"), its share of a core
/// ("audio core%"), the 99.9th-percentile block as a share of its duration, the whole process's CPU per second of
/// audio ("process core%"), and of that the message thread's ("message core%"), which includes this host's loop
/// waking every 2 ms.
void hostedLane(benchmark::State& state)
{
    const bool paced = state.range(0) != 0, playing = state.range(1) != 0, sixLanes = state.range(2) == core::laneCount;
    const test::Signal silence(snareWithBleed().size());
    const test::Signal& input = playing ? snareWithBleed() : silence;

    test::PluginHost host;
    auto& plugin = host.plugin();
    const auto set = drums::writeSet(test::scratchPath("snare9.qub"), drums::SetRecipe{.bands = 3, .takes = 3});
    std::map<int, std::string> sets{{core::Lane::Snare, set}};
    std::vector<test::Chunk> chunks;
    if (sixLanes) {
        for (int lane = 0; lane < core::laneCount; ++lane)
            sets[lane] = set;
        chunks.push_back(stripsAndReverbsOnEveryLane());
    }
    chunks.push_back(test::laneSetsChunk(sets));
    host.restoreState(test::stateOf(chunks));
    host.prepare(rate, blockFrames);
    // The restore installs the set before it returns. Three seconds of silence then let what it starts off the audio
    // thread (the map's measuring of the set, the streamer's first reads) settle before the timed blocks.
    host.play(test::Signal(static_cast<std::size_t>(3 * rate)));

    juce::AudioBuffer<float> block(std::max(plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels()),
                                   blockFrames);
    juce::MidiBuffer midi;
    midi.ensureSize(1 << 12);
    const auto blockCount = input.size() / blockFrames;
    std::vector<double> costs;
    costs.reserve(blockCount);

    for (auto _ : state) {
        costs.clear();
        std::atomic<bool> done = false;
        const double processBefore = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        const double messageBefore = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        std::jthread audio([&] {
            auto deadline = std::chrono::steady_clock::now();
            const auto duration = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::duration<double>(blockSeconds));
            for (std::size_t index = 0; index < blockCount; ++index) {
                for (int channel = 0; channel < block.getNumChannels(); ++channel)
                    block.copyFrom(channel, 0, input.data() + index * blockFrames, blockFrames);
                midi.clear();
                const double before = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
                {
                    const juce::ScopedLock lock(plugin.getCallbackLock());
                    plugin.processBlock(block, midi);
                }
                costs.push_back(cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - before);
                host.positionSamples += blockFrames;
                if (paced) {
                    deadline += duration;
                    std::this_thread::sleep_until(deadline);
                }
            }
            done = true;
        });
        test::pumpUntil([&] { return done.load(); }, 600'000);
        const double messageSeconds = cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - messageBefore;
        audio.join();
        const double processSeconds = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - processBefore;

        const double audioSeconds = static_cast<double>(costs.size()) * blockSeconds;
        double total = 0.0;
        for (const double cost : costs)
            total += cost;
        std::ranges::sort(costs);
        state.counters["us/block"] = 1e6 * total / static_cast<double>(costs.size());
        state.counters["audio core%"] = 100.0 * total / audioSeconds;
        state.counters["p99.9 block%"] = 100.0 * costs[costs.size() * 999 / 1000] / blockSeconds;
        state.counters["process core%"] = 100.0 * processSeconds / audioSeconds;
        state.counters["message core%"] = 100.0 * messageSeconds / audioSeconds;
    }
}
BENCHMARK(hostedLane)
    ->ArgNames({"paced", "playing", "lanes"})
    ->Args({1, 1, 1})
    ->Args({1, 0, 1})
    ->Args({0, 1, 1})
    ->Args({0, 0, 1})
    ->Args({1, 1, core::laneCount})
    ->Args({1, 0, core::laneCount})
    ->Args({0, 1, core::laneCount})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

/// One snare lane through the VST3 plug-in, fed the first two seconds of its track in blocks of `frames` frames one
/// after another, as a host that splits its blocks at automation points does. Reports the feeding thread's CPU per
/// frame ("us/frame"), which includes the message loop it runs every 256 blocks; under callgrind with
/// `--toggle-collect='*Brontal6AudioProcessor::processBlock*'`, its blocks show what a block costs whatever its length.
void hostedBlockSize(benchmark::State& state)
{
    constexpr int largestFrames = 512;
    const int frames = static_cast<int>(state.range(0));
    const auto& track = snareWithBleed();
    const test::Signal input(track.begin(), track.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(
                                                                track.size(), static_cast<std::size_t>(2 * rate))));

    test::PluginHost host;
    auto& plugin = host.plugin();
    const auto set = drums::writeSet(test::scratchPath("snare9.qub"), drums::SetRecipe{.bands = 3, .takes = 3});
    host.restoreState(test::stateOf({test::laneSetsChunk({{core::Lane::Snare, set}})}));
    // Prepared for the largest block a host sends, settled in such blocks, then fed the smaller ones.
    host.prepare(rate, largestFrames);
    host.play(test::Signal(static_cast<std::size_t>(3 * rate)));

    juce::AudioBuffer<float> block(std::max(plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels()),
                                   frames);
    juce::MidiBuffer midi;
    midi.ensureSize(1 << 12);
    const auto blockCount = input.size() / static_cast<std::size_t>(frames);

    for (auto _ : state) {
        const double before = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        for (std::size_t index = 0; index < blockCount; ++index) {
            for (int channel = 0; channel < block.getNumChannels(); ++channel)
                block.copyFrom(channel, 0, input.data() + index * static_cast<std::size_t>(frames), frames);
            midi.clear();
            {
                const juce::ScopedLock lock(plugin.getCallbackLock());
                plugin.processBlock(block, midi);
            }
            host.positionSamples += frames;
            if (index % 256 == 0)
                test::pumpPending();
        }
        const double seconds = cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - before;
        state.counters["us/frame"] = 1e6 * seconds / static_cast<double>(blockCount * static_cast<std::size_t>(frames));
    }
}
BENCHMARK(hostedBlockSize)
    ->ArgNames({"frames"})
    ->Arg(1)
    ->Arg(2)
    ->Arg(7)
    ->Arg(16)
    ->Arg(32)
    ->Arg(64)
    ->Arg(512)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

using bench::Aim;
BT6_FIGURE({"Plug-in through VST3, one lane, paced, playing", "hostedLane/paced:1/playing:1/lanes:1", "us/block",
            Aim::None, 0.0, "us a block", "128 frames"});
BT6_FIGURE({"Plug-in through VST3, one lane, paced, silent", "hostedLane/paced:1/playing:0/lanes:1", "us/block",
            Aim::None, 0.0, "us a block", "128 frames"});
BT6_FIGURE({"Plug-in through VST3, one lane, unpaced, playing", "hostedLane/paced:0/playing:1/lanes:1", "us/block",
            Aim::None, 0.0, "us a block", "128 frames"});
BT6_FIGURE({"Plug-in through VST3, one lane, unpaced, silent", "hostedLane/paced:0/playing:0/lanes:1", "us/block",
            Aim::None, 0.0, "us a block", "128 frames"});
BT6_FIGURE({"Plug-in through VST3, one lane, paced: the 99.9th percentile block",
            "hostedLane/paced:1/playing:1/lanes:1", "p99.9 block%", Aim::Below, 10.0, "% of its duration"});
BT6_FIGURE({"Plug-in through VST3, one lane, paced: the whole process", "hostedLane/paced:1/playing:1/lanes:1",
            "process core%", Aim::None, 0.0, "% of a core"});
BT6_FIGURE({"Plug-in through VST3, one lane, paced: the message thread", "hostedLane/paced:1/playing:1/lanes:1",
            "message core%", Aim::None, 0.0, "% of a core", "with the host's loop"});
BT6_FIGURE({"Plug-in through VST3, one lane, paced, silent: the whole process", "hostedLane/paced:1/playing:0/lanes:1",
            "process core%", Aim::None, 0.0, "% of a core"});
BT6_FIGURE({"Plug-in through VST3, one lane, paced: silence's cost over playing's",
            "hostedLane/paced:1/playing:0/lanes:1", "us/block", Aim::AtMost, 0.25, "x",
            "the audio thread's CPU a block", "hostedLane/paced:1/playing:1/lanes:1"});
BT6_FIGURE({"Plug-in through VST3, six lanes, strips and reverbs, paced, playing",
            "hostedLane/paced:1/playing:1/lanes:6", "audio core%", Aim::Below, 5.0, "% of a core", "snare lane fed"});
BT6_FIGURE({"Plug-in through VST3, six lanes, strips and reverbs, paced, silent",
            "hostedLane/paced:1/playing:0/lanes:6", "audio core%", Aim::None, 0.0, "% of a core"});
BT6_FIGURE({"Plug-in through VST3, six lanes, strips and reverbs, unpaced, playing",
            "hostedLane/paced:0/playing:1/lanes:6", "us/block", Aim::None, 0.0, "us a block", "128 frames"});
BT6_FIGURE({"Plug-in through VST3, six lanes, paced: the 99.9th percentile block",
            "hostedLane/paced:1/playing:1/lanes:6", "p99.9 block%", Aim::Below, 10.0, "% of its duration"});
BT6_FIGURE({"Plug-in through VST3, six lanes, paced: the whole process", "hostedLane/paced:1/playing:1/lanes:6",
            "process core%", Aim::None, 0.0, "% of a core"});

} // namespace
} // namespace bt6
