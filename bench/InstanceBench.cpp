/*
 * Measures what instances of the plug-in cost with Google Benchmark: time to create, resident
 * memory, playback speed, processor time per block, and how sixteen of them hold up in real time.
 * The benchmarks drive the processor through a `test::PluginHost`, restoring any state before they
 * prepare it, and leave their results in `state.counters`. The `BT6_FIGURE` rows at the end pick
 * those results up by benchmark and counter name, so a name changed in one place must change in
 * the other.
 */
#include "FigureTable.h"
#include "drums/Sets.h"
#include "drums/Track.h"
#include "processor/Brontal6AudioProcessor.h"
#include "support/PrivateHome.h"
#include "support/gui/PluginHost.h"
#include "support/MessageLoop.h"
#include "support/ProcessResources.h"
#include "support/gui/StateBytes.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <list>
#include <thread>

namespace bt6 {
namespace {

constexpr double rate = 48000.0;

/// The aim: under 150 ms.
void instanceCreation(benchmark::State& state)
{
    // The temporary pointer dies at the end of the statement, so the time covers destruction as
    // well as creation.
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
        // A list builds each host in place and never moves it. All eight stay alive to the end of
        // the pass, so both readings include every one.
        std::list<test::PluginHost> hosts;
        const double before = test::processResources().residentMb;
        for (int i = 0; i < instances; ++i)
            hosts.emplace_back(std::make_unique<Brontal6AudioProcessor>());
        state.counters["madeMB"] = (test::processResources().residentMb - before) / instances;

        for (auto& host : hosts) {
            host.prepare(rate, blockSize);
            for (int i = 0; i < blocks; ++i)
                host.play(block);
        }
        // Measured from the same baseline as `madeMB`, so it includes that memory: growth of 400
        // MB when made and 480 MB after playing gives 50 and 60.
        state.counters["playingMB"] = (test::processResources().residentMb - before) / instances;
    }
}
// One pass only: memory freed by a first pass may stay with the process and raise the baseline of
// a second.
BENCHMARK(instanceMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

/// A snare track replaced, by block size.
void instancePlayback(benchmark::State& state)
{
    const auto track = drums::renderTrack(drums::snarePart(4, 120.0), rate);
    test::PluginHost host(std::make_unique<Brontal6AudioProcessor>());
    host.restoreState(
        test::stateOf({test::laneSetsChunk({{core::Lane::Snare, drums::writeSet(test::scratchPath("snare.qub"))}})}));
    host.prepare(rate, static_cast<int>(state.range(0)));

    for (auto _ : state)
        benchmark::DoNotOptimize(host.play(track.mix));
    // The library multiplies this by the iterations and divides by the measured time: 8 s of audio
    // played in 40 ms gives 200.
    state.counters["timesRealTime"] = {static_cast<double>(track.mix.size()) / rate,
                                       benchmark::Counter::kIsIterationInvariantRate};
}
BENCHMARK(instancePlayback)->Arg(64)->Arg(512)->Unit(benchmark::kMillisecond);

// Processor time of the calling thread alone: time asleep and work done on other threads do not
// count.
double threadCpuSeconds()
{
    timespec time{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
    return static_cast<double>(time.tv_sec) + 1e-9 * static_cast<double>(time.tv_nsec);
}

/// One snare lane at 44.1 kHz in blocks of 128, playing a track (argument 1) or silence (0): what a block costs the
/// thread that plays it, host side included.
void laneBlock(benchmark::State& state)
{
    constexpr double laneRate = 44100.0;
    constexpr int blockSize = 128;
    const bool playing = state.range(0) != 0;
    const auto track = drums::renderTrack(drums::snarePart(4, 120.0), laneRate).mix;
    // Silence is as long as the track, so both arguments play the same number of blocks.
    const auto input = playing ? track : test::Signal(track.size());
    test::PluginHost host(std::make_unique<Brontal6AudioProcessor>());
    host.restoreState(
        test::stateOf({test::laneSetsChunk({{core::Lane::Snare, drums::writeSet(test::scratchPath("snare.qub"))}})}));
    host.prepare(laneRate, blockSize);
    // One pass before the measured ones keeps the costs of a first play out of the average.
    host.play(input);

    double seconds = 0.0;
    for (auto _ : state) {
        const double before = threadCpuSeconds();
        benchmark::DoNotOptimize(host.play(input));
        seconds += threadCpuSeconds() - before;
    }
    // The integer division drops a last partial block. For example, 352,800 samples make 2,756
    // blocks; ten passes that take 0.5 s in all give about 18 µs a block, of the 2.9 ms that it
    // lasts.
    const auto blocks = static_cast<double>(state.iterations()) * static_cast<double>(input.size() / blockSize);
    state.counters["blockUs"] = 1e6 * seconds / blocks;
}
BENCHMARK(laneBlock)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

/// An instance that replaces every snare hit of its input with a tone that no drum has, so that the replacement can be
/// told from the input. Blocks are handed in one at a time, as an audio device's callback does.
class ToneInstance {
public:
    static constexpr double toneHz = 9000.0;
    static constexpr int blockSize = 512;

    explicit ToneInstance(const test::Signal& input) : track(input)
    {
        // The set's rate differs from the session's 48 kHz on purpose of the check in
        // `missedHits`: played without conversion, the tone would sound at about 9,796 Hz instead
        // of 9,000.
        constexpr int setRate = 44100;
        auto tone = test::sine(setRate / 5, toneHz, setRate, 0.5f);
        // The gain shrinks before it is applied, on every sample: it is about 0.61 after 1,000
        // samples and 0.012 at the end of the 8,820, so the tone fades out rather than breaking
        // off.
        for (float gain = 1.0f; float& sample : tone)
            sample *= gain *= 0.9995f;
        const auto path = drums::writeSet(test::scratchPath("tone.qub"), drums::makeSetOf({tone}, setRate));
        host.restoreState(test::stateOf({test::laneSetsChunk({{core::Lane::Snare, path}})}));
        host.prepare(rate, blockSize);
        // JUCE passes input and output in one buffer, so it needs the larger of the two channel
        // counts.
        block.setSize(std::max(plugin().getTotalNumInputChannels(), plugin().getTotalNumOutputChannels()), blockSize);
        midi.ensureSize(1 << 12);
        // Room for the whole track, so that appending in `renderBlock` does not reallocate on a
        // host thread.
        output.reserve(track.size());
    }

    juce::AudioProcessor& plugin() { return host.plugin(); }
    // True once less than a whole block is left. A track of 1,300 samples plays blocks at 0 and
    // 512, and its last 276 samples are not played.
    bool hasEnded() const { return host.positionSamples + blockSize > static_cast<std::int64_t>(track.size()); }

    /// A host's audio thread.
    void renderBlock()
    {
        // Call only while `hasEnded()` is false, since a full block is read from the track from
        // here.
        const auto start = static_cast<std::size_t>(host.positionSamples);
        block.clear();
        for (int channel = 0; channel < plugin().getTotalNumInputChannels(); ++channel)
            block.copyFrom(channel, 0, track.data() + start, blockSize);
        midi.clear();
        {
            // Keeps out code on other threads that takes the same lock, such as JUCE's
            // `suspendProcessing`, until the block is done.
            const juce::ScopedLock lock(plugin().getCallbackLock());
            plugin().processBlock(block, midi);
        }
        // Only the first channel is kept, so the later checks judge that one alone.
        output.insert(output.end(), block.getReadPointer(0), block.getReadPointer(0) + blockSize);
        notes += static_cast<int>(std::ranges::count_if(midi, [](auto event) { return event.getMessage().isNoteOn(); }));
        host.positionSamples += blockSize;
    }

    /// The onsets at whose place, after the latency, the tone does not sound.
    int missedHits(std::span<const std::int64_t> onsets)
    {
        const auto latency = plugin().getLatencySamples();
        return static_cast<int>(std::ranges::count_if(onsets, [&](std::int64_t onset) {
            const auto at = static_cast<std::size_t>(onset + latency);
            // The window is 1,000 samples, about 21 ms. A hit whose window runs past the recorded
            // output counts as missed, and testing that first also keeps `subspan` within range.
            // The threshold is a tenth of the tone's starting amplitude of 0.5.
            return at + 1000 > output.size() ||
                   test::amplitudeAt(std::span(output).subspan(at, 1000), toneHz, rate) < 0.05;
        }));
    }

    bool isFinite() const { return test::allFinite(output); }
    // A plain int is enough: one host thread writes it, and it is read after that thread has been
    // joined.
    int notes = 0;

private:
    // Not a copy: the caller's signal must outlive the instance.
    const test::Signal& track;
    test::PluginHost host{std::make_unique<Brontal6AudioProcessor>()};
    juce::AudioBuffer<float> block;
    juce::MidiBuffer midi;
    test::Signal output;
};

/// Sixteen instances, each with a set, play together in real time: `range(0)` host threads share them and keep the
/// pace of an audio device, while this thread runs the message loop. Reports the cores that the whole process used,
/// how much of a block's time its thread took, how many blocks took longer than they last, and the memory that the
/// instances added. The aim: every hit replaced, and no block late.
void sixteenInstances(benchmark::State& state)
{
    constexpr int instances = 16, blockSize = ToneInstance::blockSize;
    constexpr double seconds = 20.0;
    const int hostThreads = static_cast<int>(state.range(0));
    const auto track = drums::renderTrack(drums::pulse({}, 36, 0.5), rate, seconds);
    const auto blockDuration = std::chrono::duration<double>(blockSize / rate);

    for (auto _ : state) {
        const double beforeMb = test::processResources().residentMb;
        std::vector<std::unique_ptr<ToneInstance>> players;
        for (int i = 0; i < instances; ++i)
            players.push_back(std::make_unique<ToneInstance>(track.mix));

        // Each block's time on its thread, as a share of the time that the block lasts.
        const auto blocksPerThread = track.mix.size() / blockSize;
        // Each thread writes to its own list, so no lock is needed, and the reserved space keeps
        // allocation out of the loop.
        std::vector<std::vector<double>> loads(static_cast<std::size_t>(hostThreads));
        for (auto& threadLoads : loads)
            threadLoads.reserve(blocksPerThread);
        std::atomic<int> running = hostThreads;
        const auto start = std::chrono::steady_clock::now();
        // `std::clock` adds up the processor time of all threads, so `coresUsed` can exceed 1: 40
        // s over 20 s of wall time is 2 cores.
        const auto cpuStart = std::clock();
        {
            // Leaving this scope joins the threads, even if the wait below times out, so the
            // results are read only once nobody writes them.
            std::vector<std::jthread> threads;
            for (int thread = 0; thread < hostThreads; ++thread)
                threads.emplace_back([&, thread] {
                    auto& threadLoads = loads[static_cast<std::size_t>(thread)];
                    auto deadline = start;
                    // The thread's first player speaks for its whole group, as all play the same
                    // track in step. This needs no more threads than instances. With four threads,
                    // thread 1 renders players 1, 5, 9 and 13.
                    while (!players[static_cast<std::size_t>(thread)]->hasEnded()) {
                        const auto began = std::chrono::steady_clock::now();
                        for (int i = thread; i < instances; i += hostThreads)
                            players[static_cast<std::size_t>(i)]->renderBlock();
                        threadLoads.push_back((std::chrono::steady_clock::now() - began) / blockDuration);
                        // The deadline moves by a fixed step from the shared start, not from now,
                        // so delays do not add up. After a block that took 12 ms of its 10.67, the
                        // sleep returns at once and the next has about 9.3 ms left.
                        deadline += std::chrono::duration_cast<std::chrono::steady_clock::duration>(blockDuration);
                        std::this_thread::sleep_until(deadline);
                    }
                    --running;
                });
            test::pumpUntil([&] { return running == 0; }, 600'000);
        }
        const double wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double cpuSeconds = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;

        int missed = 0, notFinite = 0, notes = 0;
        for (auto& player : players) {
            missed += player->missedHits(track.onsets());
            notFinite += !player->isFinite();
            notes += player->notes;
        }
        state.counters["hitsPerInstance"] = static_cast<double>(track.onsets().size());
        state.counters["missedHits"] = missed;
        state.counters["notesSent"] = notes;
        state.counters["instancesNotFinite"] = notFinite;
        state.counters["coresUsed"] = cpuSeconds / wallSeconds;
        std::vector<double> allLoads;
        for (const auto& threadLoads : loads)
            allLoads.insert(allLoads.end(), threadLoads.begin(), threadLoads.end());
        std::ranges::sort(allLoads);
        // Indexes into the sorted loads of all threads: with 7,500 entries, the median is entry
        // 3,750 and the 99th percentile entry 7,425.
        state.counters["medianBlockLoad"] = allLoads[allLoads.size() / 2];
        state.counters["p99BlockLoad"] = allLoads[allLoads.size() * 99 / 100];
        state.counters["lateBlocks"] = static_cast<double>(std::ranges::count_if(allLoads, [](double load) {
            return load > 1.0;
        }));
        // The players are still alive here, so this includes their recorded output, about 3.8 MB
        // each for 20 s of floats.
        state.counters["totalMB"] = test::processResources().residentMb - beforeMb;
        // Late blocks are only reported; missed hits or non-finite samples make the benchmark
        // fail.
        if (missed > 0 || notFinite > 0)
            state.SkipWithError("an instance missed hits or gave non-finite audio");
    }
}
// Timed by the wall clock, because the work happens on the host threads while this one mostly
// waits.
BENCHMARK(sixteenInstances)->Arg(1)->Arg(4)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

using bench::Aim;
using bench::wallMs;
// Each row gives a label, the benchmark with any argument after a slash, the counter or time to
// show, the aim with its limit, and the unit.
BT6_FIGURE({"Instance creation", "instanceCreation", wallMs, Aim::Below, 150.0, "ms"});
BT6_FIGURE({"Instance memory, made, no set", "instanceMemory", "madeMB", Aim::Below, 100.0, "MB"});
BT6_FIGURE({"Instance memory, prepared at 48 kHz and playing, no set", "instanceMemory", "playingMB", Aim::Below, 100.0, "MB"});
BT6_FIGURE({"One snare lane through the plug-in, 64 frames", "instancePlayback/64", "timesRealTime", Aim::None, 0.0, "x real time"});
BT6_FIGURE({"One lane's block, 44.1 kHz, 128 frames, playing", "laneBlock/1", "blockUs", Aim::None, 0.0, "µs", "the playing thread, host side and message loop included"});
BT6_FIGURE({"One lane's block, 44.1 kHz, 128 frames, silence", "laneBlock/0", "blockUs", Aim::None, 0.0, "µs", "the playing thread, host side and message loop included"});
BT6_FIGURE({"Sixteen instances on one host thread, blocks late", "sixteenInstances/1", "lateBlocks", Aim::None, 0.0, "blocks"});
BT6_FIGURE({"Sixteen instances on four host threads, blocks late", "sixteenInstances/4", "lateBlocks", Aim::None, 0.0, "blocks"});

} // namespace
} // namespace bt6
