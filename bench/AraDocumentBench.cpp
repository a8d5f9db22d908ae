/*
 * Measures what document-driven playback costs: the longest render block while host reads are
 * slow, storing and restoring an archive, a full analysis pass, and a track render block against a
 * plain one. Each benchmark builds a test host and a document on it, fills the document through
 * `test::addTrack`, and then drives a renderer, an archive or a bound processor. What the Google
 * Benchmark clock does not measure directly is timed by hand and left in `state.counters`. The
 * figures at the end find their values by benchmark and counter name, so those strings must change
 * together.
 */
#include "FigureTable.h"
#include "ara/controller/AraDocumentController6.h"
#include "ara/instance/InstanceBinding.h"
#include "ara/render/AraPlaybackRenderer6.h"
#include "drums/Sets.h"
#include "drums/Track.h"
#include "processor/Brontal6AudioProcessor.h"
#include "processor/ara/BoundInstance.h"
#include "support/MessageLoop.h"
#include "support/PrivateHome.h"
#include "support/Signals.h"
#include "support/ara/TestHost.h"
#include "support/gui/StateBytes.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace bt6 {
namespace {

constexpr double rate = 44100.0;

// Both channels receive the same signal: stereo in shape, mono in content. `frames` must not be
// negative, as the cast to `std::size_t` would wrap it to a huge length.
juce::AudioBuffer<float> noiseOf(int frames, std::uint32_t seed)
{
    const auto signal = test::noise(static_cast<std::size_t>(frames), seed);
    juce::AudioBuffer<float> audio(2, frames);
    for (int channel = 0; channel < 2; ++channel)
        std::copy(signal.begin(), signal.end(), audio.getWritePointer(channel));
    return audio;
}

/// The longest real-time block of a renderer of eight tracks while every host read takes 100 ms. The aim: under 2 ms,
/// far inside the 11.6 ms that a block of 512 lasts.
void araRendererBlockWhileHostReadsAreSlow(benchmark::State& state)
{
    // 400 blocks of 512 are 204,800 frames, about 4.6 s at 44.1 kHz, so playback stays well inside
    // the 20 s that each track holds.
    constexpr int tracks = 8, block = 512, blocks = 400;
    test::TestHost host;
    ara::AraDocumentController6 document(host);
    auto& renderer = document.createPlaybackRenderer();
    for (int i = 0; i < tracks; ++i) {
        const auto id = std::to_string(i);
        const auto track = test::addTrack(document, host, {.name = "Track " + id, .order = i, .sourceId = "s" + id,
                                                           .modificationId = "m" + id},
                                          noiseOf(static_cast<int>(rate) * 20, static_cast<std::uint32_t>(i + 1)));
        // ARA wants changes to the document made between these two calls, so each region is added
        // inside its own edit.
        document.beginEditing();
        renderer.addPlaybackRegion(*track.region);
        document.endEditing();
    }
    renderer.prepareToPlay(rate, block, 2, false);
    // Set only now, so that building the tracks and preparing the renderer are not slowed; reads
    // that start from here on take the delay.
    host.readDelayMs = 100;
    juce::AudioBuffer<float> buffer(2, block);
    double longestMs = 0;
    for (auto _ : state) {
        for (int i = 0; i < blocks; ++i) {
            juce::AudioPlayHead::PositionInfo position;
            position.setIsPlaying(true);
            position.setTimeInSamples(std::int64_t{i} * block);
            // Nothing paces this loop: the blocks follow each other as fast as they are rendered,
            // which leaves background reading less time than real playback would.
            const auto start = std::chrono::steady_clock::now();
            renderer.processBlock(buffer, true, position);
            const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
            // The maximum is kept because a single late block is a dropout. A mean would hide it:
            // one block of 100 ms among 400 adds only 0.25 ms.
            longestMs = std::max(longestMs, took.count());
        }
    }
    // Lifted before the release, so that teardown does not meet slow reads.
    host.readDelayMs = 0;
    renderer.releaseResources();
    state.counters["longestBlockMs"] = longestMs;
}
BENCHMARK(araRendererBlockWhileHostReadsAreSlow)->Iterations(1)->Unit(benchmark::kMillisecond);
/// Storing and restoring a document of 16 tracks, each with a 32 kB state.
void araStoreAndRestoreSixteenTracks(benchmark::State& state)
{
    constexpr int tracks = 16;
    test::TestHost host;
    ara::AraDocumentController6 document(host);
    // Held by pointer, so that the reference given to `registerInstance` stays good when the
    // vector grows.
    std::vector<std::unique_ptr<test::FakeInstance>> instances;
    for (int i = 0; i < tracks; ++i) {
        const auto id = std::to_string(i);
        const auto track = test::addTrack(document, host, {.name = "Track " + id, .order = i, .sourceId = "s" + id,
                                                           .modificationId = "m" + id},
                                          noiseOf(64, 1));
        auto& instance = *instances.emplace_back(std::make_unique<test::FakeInstance>());
        instance.track = track.sequence->id;
        instance.name = track.sequence->name;
        instance.clipIds = {track.modification->persistentId};
        // Each state is filled with its track's index, so no two are alike; together they come to
        // 16 x 32,768 = 524,288 bytes.
        instance.state.assign(32768, static_cast<std::uint8_t>(i));
        document.registerInstance(instance);
    }
    for (auto _ : state) {
        const auto archive = test::storeArchive(document);
        // Built and destroyed within the iteration, so its construction and teardown count in the
        // time as well as the archive's.
        ara::AraDocumentController6 reopened(host);
        benchmark::DoNotOptimize(test::restoreArchive(reopened, archive));
    }
}
BENCHMARK(araStoreAndRestoreSixteenTracks)->Unit(benchmark::kMillisecond);
/// A fresh document pass over a snare track of five minutes, as a multiple of real time: from the first poll until
/// the last lane's result is in the track map.
void araDocumentPassOverFiveMinutes(benchmark::State& state)
{
    constexpr double seconds = 300.0;
    test::startMessageThread();
    const auto drums = drums::renderTrack(drums::crescendo({.force = 1.0f}, 600, 0.5, 0.7f), rate, seconds);
    test::TestHost host;
    ara::AraDocumentController6 document(host);
    const auto track =
        test::addTrack(document, host, {.name = "Snare", .sourceId = "src"}, test::monoBuffer(drums.mix));
    double multiple = 0.0;
    for (auto _ : state) {
        // A new instance for each iteration, so that the wait below ends on this instance's first
        // pass and not on an earlier one.
        auto instance = makeBoundInstance({});
        test::setInputMode(*instance.processor, 1.0f);
        instance.processor->prepareToPlay(rate, 512);
        auto& renderer = document.createEditorRenderer();
        renderer.addRegionSequence(*track.sequence);
        instance.binding->bindToDocumentController(document, {.editorRenderer = &renderer});
        const auto start = std::chrono::steady_clock::now();
        test::pumpUntil([&] {
            // The condition does the work too: each check first polls the binding, then looks
            // whether a pass is complete.
            instance.binding->poll();
            return instance.binding->analysis().completedPasses() > 0;
        });
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        // A pass of 10 s over the 300 s gives 30; the aim of 20 allows 15 s.
        multiple = seconds / took.count();
        // Shows that the pass really found strokes, since a pass that found none could look fast.
        state.counters["hits"] =
            static_cast<double>(instance.processor->context().map.store.trackMap.hitsIn(core::Lane::Snare).size());
        // The processor goes first, while the renderer whose address its binding was given still
        // exists.
        instance.processor.reset();
        document.destroyEditorRenderer(renderer);
    }
    state.counters["realTimeMultiple"] = multiple;
}
BENCHMARK(araDocumentPassOverFiveMinutes)->Iterations(1)->Unit(benchmark::kMillisecond);

/// The mean time of a block of 512 of a snare track, rendered from the host's document read ahead by the engine's
/// latency, over that of the same block handed in by a plain host, the same set playing. The aim: under 1.5 times.
void araTrackRenderBlockAgainstAPlainOne(benchmark::State& state)
{
    constexpr int block = 512;
    test::startMessageThread();
    const auto drums = drums::renderTrack(drums::crescendo({.force = 1.0f}, 40, 0.5, 0.7f), rate);
    // Whole blocks only: the division drops the remainder, so `copy_n` below never reads past the
    // end of the mix.
    const auto blocks = static_cast<std::int64_t>(drums.mix.size()) / block;
    const auto state6 =
        test::stateOf({test::laneSetsChunk({{core::Lane::Snare, drums::writeSet(test::scratchPath("snare.qub"))}})});
    // Both processors are set up from the same state. The wait matters, as blocks rendered before
    // the snare has its instrument would leave out the cost of playing the set. The input mode is
    // set last, so that restoring the state cannot replace it.
    const auto withSet = [&](Brontal6AudioProcessor& processor) {
        processor.setStateInformation(state6.getData(), static_cast<int>(state6.getSize()));
        test::pumpUntil([&] { return processor.context().engine.laneInstrument(core::Lane::Snare) != nullptr; });
        test::setInputMode(processor, 1.0f);
    };
    // With `feed` the mix is copied in, as a plain host does; without it the input is silent and
    // the audio has to come from the document. The buffer is refilled for every block, because
    // `processBlock` works in place.
    const auto meanBlockMs = [&](Brontal6AudioProcessor& processor, test::TestPlayHead& head, bool feed) {
        juce::AudioBuffer<float> buffer(2, block);
        juce::MidiBuffer midi;
        midi.ensureSize(4096);
        double total = 0.0;
        for (std::int64_t i = 0; i < blocks; ++i) {
            head.info.setIsPlaying(true);
            head.info.setTimeInSamples(i * block);
            for (int channel = 0; channel < 2; ++channel)
                if (feed)
                    std::copy_n(drums.mix.begin() + i * block, block, buffer.getWritePointer(channel));
                else
                    buffer.clear(channel, 0, block);
            midi.clear();
            // Taken before the clock starts, so that waiting for the lock is not counted.
            const juce::ScopedLock audio(processor.getCallbackLock());
            const auto start = std::chrono::steady_clock::now();
            processor.processBlock(buffer, midi);
            const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
            total += took.count();
        }
        return total / static_cast<double>(blocks);
    };

    double ratio = 0.0;
    for (auto _ : state) {
        test::TestHost host;
        ara::AraDocumentController6 document(host);
        const auto track =
            test::addTrack(document, host, {.name = "Snare", .sourceId = "src"}, test::monoBuffer(drums.mix));
        auto bound = makeBoundInstance({.kind = ara::HostProfile::Kind::Cubase});
        withSet(*bound.processor);
        auto& renderer = document.createPlaybackRenderer();
        document.beginEditing();
        renderer.addPlaybackRegion(*track.region);
        document.endEditing();
        bound.binding->bindToDocumentController(document, {.playbackRenderer = &renderer});
        test::TestPlayHead boundHead;
        bound.processor->setPlayHead(&boundHead);
        bound.processor->prepareToPlay(rate, block);
        // Waiting for the outstanding jobs as well keeps background analysis from competing with
        // the blocks that are timed.
        test::pumpUntil([&] {
            bound.processor->timerCallback();
            return bound.binding->analysis().completedPasses() > 0 && bound.binding->analysis().outstandingJobs() == 0;
        });
        meanBlockMs(*bound.processor, boundHead, false); // the readers fill
        const double trackMs = meanBlockMs(*bound.processor, boundHead, false);

        // Far too large for the stack.
        const auto plain = std::make_unique<Brontal6AudioProcessor>();
        withSet(*plain);
        test::TestPlayHead plainHead;
        plain->setPlayHead(&plainHead);
        plain->prepareToPlay(rate, block);
        // The same unmeasured first run as the bound processor had, so that both are compared
        // warm.
        meanBlockMs(*plain, plainHead, true);
        const double plainMs = meanBlockMs(*plain, plainHead, true);
        ratio = trackMs / plainMs;
        state.counters["trackRenderBlockMs"] = trackMs;
        state.counters["plainBlockMs"] = plainMs;
        // Reset by hand because `boundHead` is declared after `bound` and would be destroyed
        // first, while the processor still points to it.
        bound.processor.reset();
    }
    state.counters["trackRenderOverPlain"] = ratio;
}
BENCHMARK(araTrackRenderBlockAgainstAPlainOne)->Iterations(1)->Unit(benchmark::kMillisecond);

using bench::Aim;
BT6_FIGURE({"Document renderer, longest block while host reads take 100 ms", "araRendererBlockWhileHostReadsAreSlow",
            "longestBlockMs", Aim::Below, 2.0, "ms"});
BT6_FIGURE({"Document pass over a five-minute track, times real time", "araDocumentPassOverFiveMinutes",
            "realTimeMultiple", Aim::AtLeast, 20.0, "x"});
BT6_FIGURE({"Track render block over a plain one, snare track", "araTrackRenderBlockAgainstAPlainOne",
            "trackRenderOverPlain", Aim::Below, 1.5, "x"});
// This figure reads the benchmark's own time instead of a counter.
BT6_FIGURE({"Document of 16 tracks, stored and restored", "araStoreAndRestoreSixteenTracks", bench::wallMs, Aim::Below,
            10.0, "ms"});

} // namespace
} // namespace bt6
