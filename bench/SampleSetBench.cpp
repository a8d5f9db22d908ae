/*
 * Times what a large sample set costs to describe, open, load, stream and replace while it plays.
 * The benchmarks share one file, written on first need before any timed loop starts. Its samples
 * all carry the same encoded head and tail, so making the file takes just two encodings while a
 * reader still meets separate entries for each sample. Besides the times, counters report the
 * memory held, the streaming speed and, for the replacement, how long the calling thread is held
 * and how long until the new instruments play.
 */
#include "FigureTable.h"
#include "drums/Sets.h"
#include "format/Qub6Head.h"
#include "format/Qub6SampleSource.h"
#include "format/Qub6Writer.h"
#include "format/audio/PackedPcm.h"
#include "format/audio/PayloadCodec.h"
#include "support/PrivateHome.h"
#include "support/Results.h"
#include "support/Signals.h"
#include "support/MessageLoop.h"
#include "support/gui/ScriptedChoosers.h"
#include "support/gui/StandaloneInstance.h"
#include "processor/Loadout.h"
#include "ui/editor/Brontal6AudioProcessorEditor.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <ranges>

namespace {

using namespace bt6;
using namespace bt6::fmt;
using test::valueOf;

constexpr std::uint32_t sampleCount = 500;
constexpr std::uint32_t sampleRate = 48000;
constexpr std::uint32_t framesPerSample = sampleRate;
// The first 12000 frames of a sample form its head, and the other 36000 its tail.
constexpr std::uint32_t headFrames = sampleRate / 4;
constexpr std::uint16_t channels = 2;
constexpr std::uint16_t bits = 24;

Bytes decayingNoise()
{
    // The values are interleaved, left and right in turn, so there are 96000 of them.
    const test::Signal noise = test::noise(framesPerSample * channels);
    Bytes packed;
    for (std::size_t i = 0; i < noise.size(); ++i) {
        // Falls from 1 to about 0.007 over the sample.
        const double level = std::exp(-5.0 * static_cast<double>(i) / static_cast<double>(noise.size()));
        // Scales to the signed 24-bit range: 0.5 becomes 4194304.
        const auto value = static_cast<std::int32_t>(std::ldexp(noise[i] * level, bits - 1));
        appendPacked(packed, std::array{&value}, 1, bits);
    }
    return packed;
}

/// 500 one-second stereo samples in 24-bit FLAC, each split after 250 ms.
std::string writeLargeSet()
{
    const Bytes pcm = decayingNoise();
    // Counted in whole frames over both channels, so the cut between head and tail never splits a
    // frame.
    const std::size_t headBytes = packedBytes(headFrames, channels, bits);
    const Bytes head = valueOf(
        encodePayload(ByteSpan{pcm}.first(headBytes), {Codec::Flac, bits, channels, sampleRate, PayloadRole::Head}));
    const Bytes tail = valueOf(encodePayload(ByteSpan{pcm}.subspan(headBytes),
                                             {Codec::Flac, bits, channels, sampleRate, PayloadRole::Tail, headFrames}));

    SetDraft set;
    set.defineEvenBands(1);
    Qub6Model& model = set.model;
    std::vector<PayloadRef> refs;
    // The loop counts in the model's own next_uid, so that it ends at 501, one past the last uid
    // given out.
    for (std::uint64_t& uid = model.mtad.next_uid; uid <= sampleCount; ++uid) {
        model.samples.push_back(
            {.uid = uid, .articulation_id = 1, .dynamics_band = 1, .peak = 0.5, .audi_uid = uid, .audt_uid = uid});
        // Head and tail share the uid of their sample and are told apart by the chunk type alone,
        // which the callback below also goes by.
        refs.push_back({uid, ChunkType::AUDI});
        refs.push_back({uid, ChunkType::AUDT});
    }
    // Has to follow the loop, as it sums up the finished list of samples.
    model.summ.tally(model.samples);

    const std::string path = test::scratchPath("large.qub");
    valueOf(writeQub6File(path, model, refs, [&](std::size_t index, Bytes&) -> Result<ByteSpan> {
        return ByteSpan{refs[index].type == ChunkType::AUDI ? head : tail};
    }));
    return path;
}

// The static is initialised once, so later benchmarks reuse the file. Call this ahead of the timed
// loop, or the first run would include the writing.
const std::string& largeSet()
{
    static const std::string path = writeLargeSet();
    return path;
}

void describeLargeSet(benchmark::State& state)
{
    const std::string& path = largeSet();
    for (auto _ : state)
        benchmark::DoNotOptimize(valueOf(readQub6Head(path)));
}

void openLargeSet(benchmark::State& state)
{
    const std::string& path = largeSet();
    for (auto _ : state)
        state.counters["heldMiB"] =
            static_cast<double>(valueOf(Qub6SampleSource::open(path))->cachedHeadBytes()) / mebibyte;
    // 500 samples of 48000 frames, 2 channels and 3 bytes come to 144,000,000 bytes, about 137
    // MiB.
    state.counters["audioMiB"] =
        static_cast<double>(sampleCount * packedBytes(framesPerSample, channels, bits)) / mebibyte;
}

/// The argument is the session's rate.
void loadLargeInstrument(benchmark::State& state)
{
    const std::string& path = largeSet();
    for (auto _ : state) {
        const auto instrument = drums::loadInstrument(path, static_cast<int>(state.range()));
        std::size_t heldBytes = instrument->streamSource->cachedHeadBytes();
        // Adds the heads held as floats at the session's rate to those that the stream source
        // keeps, so a higher output rate also shows as more memory.
        for (const auto& head : instrument->heads.headInfo)
            heldBytes += head.headFramesOut * head.channels * sizeof(float);
        state.counters["heldMiB"] = static_cast<double>(heldBytes) / mebibyte;
    }
}

void streamTails(benchmark::State& state)
{
    constexpr std::uint32_t blockFrames = 4096;
    const auto source = valueOf(Qub6SampleSource::open(largeSet()));
    std::vector<float> left(blockFrames), right(blockFrames);
    std::uint32_t sample = 0;
    for (auto _ : state) {
        // Nine blocks cover the 36000 frames of a tail.
        for (std::uint32_t first = headFrames; first < framesPerSample; first += blockFrames)
            source->read(sample, first, blockFrames, std::array{left.data(), right.data()});
        // Goes on to the next sample in each iteration, so that one sample is not read over and
        // over, and wraps after the last.
        sample = (sample + 1) % sampleCount;
    }
    // Each iteration reads 0.75 s of audio. The flag multiplies this by the iterations and divides
    // by the time taken, so 1 ms for a tail shows as 750.
    state.counters["timesRealTime"] = {static_cast<double>(framesPerSample - headFrames) / sampleRate,
                                       benchmark::Counter::kIsIterationInvariantRate};
}

/// The set editor saves the large set over itself while three lanes and ten stack slots play it. "blockedMs" is how
/// long the save holds the message thread; "playsMs" how long until every lane and slot plays the file as written.
void saveSetPlayedWidely(benchmark::State& state)
{
    constexpr std::array playingLanes{core::Lane::Snare, core::Lane::Kick, core::Lane::Toms};
    constexpr std::array stackLanes{core::Lane::Hat, core::Lane::Ride};
    constexpr int slotsALane = 5;
    const std::string& path = largeSet();
    auto processor = test::makeStandaloneInstance();
    // Declared after the processor it refers to, so that it is destroyed first.
    Brontal6AudioProcessorEditor editor{*processor, std::make_unique<test::ScriptedChoosers>()};
    auto& context = processor->context();
    auto& loadout = processor->loadout();
    {
        // The block ends the lock before the timed loop, which pumps messages.
        const juce::ScopedLock lock(context.stateLock);
        for (const int lane : playingLanes)
            loadout.loader.loadQubNow(lane, path);
        for (const int lane : stackLanes)
            for (int slot = 0; slot < slotsALane; ++slot)
                loadout.stacks.loadIntoStackSlot(lane, slot, path);
    }
    // Lists the 13 instruments by address in a fixed order, so that equal indices in two lists
    // mean the same lane or slot.
    const auto playing = [&] {
        std::vector<const void*> instruments;
        for (const int lane : playingLanes)
            instruments.push_back(context.engine.laneInstrument(lane).get());
        for (const int lane : stackLanes)
            for (int slot = 0; slot < slotsALane; ++slot)
                instruments.push_back(context.engine.slotInstrument(lane, slot).get());
        return instruments;
    };
    for (auto _ : state) {
        // Has to be taken before the save is announced, since the wait below detects a change by
        // comparing with it.
        const auto before = playing();
        auto deps = editor.context().shell.makeQubEditDeps(core::Lane::Snare, true);
        const double startMs = juce::Time::getMillisecondCounterHiRes();
        deps.saveFollower->followWritten({.previousPath = path, .path = path});
        // Taken as soon as the call returns, before any message is pumped, so it holds only what
        // the call itself keeps the thread for.
        const double blockedMs = juce::Time::getMillisecondCounterHiRes() - startMs;
        test::pumpUntil([&] {
            const auto now = playing();
            // A place with no instrument counts as still waiting, so a gap during the exchange
            // does not end the wait early.
            return std::ranges::none_of(std::views::iota(std::size_t{0}, now.size()),
                                        [&](std::size_t i) { return now[i] == nullptr || now[i] == before[i]; });
        }, 600'000);
        // Each iteration overwrites both counters, so the second of the two is the one reported.
        state.counters["blockedMs"] = blockedMs;
        state.counters["playsMs"] = juce::Time::getMillisecondCounterHiRes() - startMs;
    }
}

BENCHMARK(describeLargeSet)->Unit(benchmark::kMicrosecond);
BENCHMARK(openLargeSet)->Unit(benchmark::kMillisecond);
// Counts the processor time of all threads of the process, not only of the one that runs the
// benchmark.
BENCHMARK(loadLargeInstrument)->Arg(48000)->Arg(44100)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(streamTails)->Unit(benchmark::kMicrosecond);
// The number of iterations is fixed because each one is long, and real time is used because much
// of it may be spent waiting.
BENCHMARK(saveSetPlayedWidely)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

using bt6::bench::Aim;
using bt6::bench::wallMs;
BT6_FIGURE({"500-sample set, open (heads only)", "openLargeSet", wallMs, Aim::None, 0.0, "ms"});
BT6_FIGURE({"500-sample set, load at its own rate", "loadLargeInstrument/48000", wallMs, Aim::Below, 500.0, "ms"});
BT6_FIGURE({"500-sample set, load converted to 44.1 kHz", "loadLargeInstrument/44100", wallMs, Aim::Below, 500.0, "ms"});
// This figure and the next take their values from the counters of one run, not from its time.
BT6_FIGURE({"500-sample set saved while 3 lanes and 10 slots play it, message thread held", "saveSetPlayedWidely", "blockedMs", Aim::None, 0.0, "ms"});
BT6_FIGURE({"500-sample set saved while 3 lanes and 10 slots play it, until all play it as written", "saveSetPlayedWidely", "playsMs", Aim::None, 0.0, "ms"});
BT6_FIGURE({"500-sample set, memory held once loaded", "loadLargeInstrument/48000", "heldMiB", Aim::None, 0.0, "MiB", "of 137 MiB of audio"});

} // namespace
