/*
 * Times the work behind live capture and the painting of a long sample's waveform, all on
 * synthesised snare takes. The takes come from one cache, so each length is rendered once and
 * outside the timed loops. The scan is timed on its own, and the capture tick is timed with the
 * previous scan finished off the clock, which keeps the two costs apart.
 */
#include "FigureTable.h"
#include "drums/Track.h"
#include "ui/qubedit/capture/LiveCapture.h"
#include "ui/qubedit/logic/HitFinder.h"
#include "ui/qubedit/sample/SampleEditor.h"
#include "ui/qubedit/sample/SampleEditorWave.h"

#include <benchmark/benchmark.h>

#include <map>

namespace {

using namespace bt6;
namespace logic = bt6::ui::qubedit::logic;

constexpr double captureRate = 48000.0;

/// A snare played twice a second for `seconds`, at rising and falling force.
const drums::Track& snareTake(double seconds)
{
    // The takes live until the program ends. A map keeps its elements in place when others are
    // added, so a reference returned for one length stays valid after a call for another.
    static std::map<double, drums::Track> takes;
    auto found = takes.find(seconds);
    if (found == takes.end()) {
        std::vector<drums::Note> notes;
        // A 60 s take gets 119 strokes, the last at 59.25 s, which leaves it 0.75 s to ring out.
        // Force climbs from 0.3 to 0.85 over twelve strokes and then drops back to 0.3. Each
        // stroke has its own seed.
        for (int i = 0; i < static_cast<int>(seconds * 2.0) - 1; ++i)
            notes.push_back({0.25 + 0.5 * i,
                             {.drum = drums::Drum::Snare,
                              .force = 0.3f + 0.05f * static_cast<float>(i % 12),
                              .seed = static_cast<std::uint32_t>(i + 1)}});
        found = takes.emplace(seconds, drums::renderTrack(notes, captureRate, seconds)).first;
    }
    return found->second;
}

/// The scan that one capture tick runs over everything captured so far.
void captureScan(benchmark::State& state)
{
    const drums::Track& take = snareTake(static_cast<double>(state.range(0)));
    std::size_t hits = 0;
    for (auto _ : state) {
        // A new finder for each pass, so no pass can reuse what an earlier one found.
        logic::HitFinder finder;
        hits = finder.findHits(take.mix, captureRate).size();
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = static_cast<double>(hits);
}

/// The sample editor's waveform of a 60 s stereo sample, zoomed out, painted into an image of its size.
void sampleEditorWavePaint(benchmark::State& state)
{
    ui::qubedit::SampleEditorDeps deps;
    deps.sampleRate = static_cast<int>(captureRate);
    deps.numChannels = 2;
    const auto& mono = snareTake(60.0).mix;
    // Each mono value becomes a left and right pair of opposite sign: 0.5 gives 0.5, -0.5. The two
    // channels therefore differ wherever there is sound.
    for (const float v : mono)
        deps.audio.insert(deps.audio.end(), {v, -v});
    ui::qubedit::SampleEditor editor(std::move(deps));
    // The bounds must be set before the waveform is looked up, because the image below takes its
    // size from the laid-out child.
    editor.setBounds(0, 0, 1600, 720);
    ui::qubedit::SampleEditor::Wave* wave = nullptr;
    for (auto* child : editor.getChildren())
        if (auto* found = dynamic_cast<ui::qubedit::SampleEditor::Wave*>(child))
            wave = found;
    juce::Image image(juce::Image::ARGB, wave->getWidth(), wave->getHeight(), true);
    for (auto _ : state) {
        juce::Graphics g(image);
        wave->paintEntireComponent(g, false);
    }
    state.counters["width"] = wave->getWidth();
}

/// One 200 ms capture tick on the message thread with 60 s already captured: it takes the new audio, hands over the
/// last scan's hits and starts the next scan on the worker. The scan itself is not timed.
void captureTick(benchmark::State& state)
{
    // One second more than the 60 s captured up front, so the first timed ticks continue with
    // audio that has not been handed over yet.
    const auto& take = snareTake(61.0).mix;
    const std::size_t tickFrames = static_cast<std::size_t>(captureRate / 5);
    std::size_t played = static_cast<std::size_t>(60.0 * captureRate);
    ui::qubedit::LiveCapture capture;
    // Switches the drain from handing over the first 60 s at once to handing over 9,600 frames,
    // 200 ms, at a time.
    bool primed = false;
    capture.start({.arm = [](bool) {},
                   .drain =
                       [&](std::vector<float>& out) {
                           // The remainder keeps a whole tick inside the take. In a take of
                           // 2,928,000 frames the reads start at 2,880,000 and move on by 9,600.
                           // The fifth would start at 2,918,400, which wraps to 0.
                           const std::size_t from = primed ? played % (take.size() - tickFrames) : 0;
                           const std::size_t count = primed ? tickFrames : played;
                           out.insert(out.end(), take.begin() + static_cast<std::ptrdiff_t>(from),
                                      take.begin() + static_cast<std::ptrdiff_t>(from + count));
                           // Priming leaves the position alone, so the first timed tick reads on
                           // from exactly 60 s.
                           played += primed ? tickFrames : 0;
                       }},
                  captureRate);
    // Stands in for adding the hits to a set: it moves the end of the last hit forward, never
    // back, and reports all hits as added.
    const ui::qubedit::LiveCapture::AddHits add = [](std::span<const float>, std::int32_t,
                                                     std::span<const logic::FoundHit> hits, std::int64_t, std::int64_t,
                                                     std::int64_t& lastHitEnd) {
        for (const auto& hit : hits)
            lastHitEnd = std::max(lastHitEnd, hit.end);
        return static_cast<std::int32_t>(hits.size());
    };
    // Takes in the first 60 s before timing starts.
    capture.tick(add);
    primed = true;
    for (auto _ : state) {
        // Finishing the scan that the previous tick started is kept off the clock. The timed tick
        // then has complete results to hand over, and its time does not depend on how fast the
        // worker was.
        state.PauseTiming();
        capture.finishScan();
        state.ResumeTiming();
        capture.tick(add);
    }
    // The last tick has started one more scan, which is brought to its end before the capture and
    // the drain's locals go away.
    capture.finishScan();
}

BENCHMARK(captureScan)->Arg(60)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(captureTick)->Unit(benchmark::kMillisecond);
BENCHMARK(sampleEditorWavePaint)->Unit(benchmark::kMillisecond);

using bt6::bench::Aim;
using bt6::bench::wallMs;
BT6_FIGURE({"Live capture, one scan of 60 s of 48 kHz audio (a worker's, not the tick's)", "captureScan/60", wallMs,
            Aim::None, 0.0, "ms"});
BT6_FIGURE({"Hit finding over 10 s of 48 kHz audio, as AUTO-TRIM of a 10 s sample", "captureScan/10", wallMs, Aim::None,
            0.0, "ms"});
BT6_FIGURE({"Live capture, one tick on the message thread with 60 s captured", "captureTick", wallMs, Aim::Below, 30.0,
            "ms", "a scan over 30 ms belongs on the worker"});
BT6_FIGURE({"Sample editor, zoomed-out paint of a 60 s stereo sample", "sampleEditorWavePaint", wallMs, Aim::Below,
            16.0, "ms"});

} // namespace
