#include "FigureTable.h"
#include "support/gui/DrawnTrack.h"
#include "support/gui/ParameterProcessor.h"
#include "ui/edit/EditView.h"
#include "ui/edit/detail/DetailLane.h"

#include <benchmark/benchmark.h>

namespace bt6 {
namespace {

/// The hit editor on five thousand hits a lane.
struct LongTrack {
    LongTrack()
    {
        view.setSize(1480, 760);
        view.model.setMode(ui::edit::ViewMode::Drum);
        view.attachBackend(std::make_unique<test::DrawnTrack>(1250));
    }

    juce::ScopedJuceInitialiser_GUI gui;
    test::ParameterProcessor processor;
    ui::shell::UndoHost undoHost;
    ui::viz::B6VizService ticker;
    ui::shell::ViewState viewState;
    ui::edit::EditView view{processor.apvts, undoHost, ticker, viewState};
};

void hitEditorScrolledFrame(benchmark::State& state)
{
    LongTrack editor;
    auto& lane = editor.view.detailLane();
    lane.setView(static_cast<double>(state.range(0)) * test::DrawnTrack::rate, 0.0);
    juce::Image frame(juce::Image::ARGB, lane.getWidth(), lane.getHeight(), true);
    for (auto _ : state) {
        lane.scrollTo(std::llround(lane.window().sampleAt(2.3)) % (lane.window().length() - lane.window().spanSamples()));
        juce::Graphics g(frame);
        lane.paint(g);
    }
}
BENCHMARK(hitEditorScrolledFrame)->ArgName("seconds")->Arg(8)->Arg(600)->Unit(benchmark::kMillisecond);

void hitEditorNudge(benchmark::State& state)
{
    LongTrack editor;
    std::uint32_t gesture = 0;
    for (auto _ : state)
        editor.view.model.nudgeHit({Lane::Snare, test::DrawnTrack::hitSpacing}, 1, 0.0f, ++gesture);
}
BENCHMARK(hitEditorNudge)->Unit(benchmark::kMillisecond);

using bench::Aim;
using bench::cpuMs;
BT6_FIGURE({"Hit editor, scrolled frame, 5000 hits, 8 s shown", "hitEditorScrolledFrame/seconds:8", cpuMs, Aim::Below, 16.0, "ms"});
BT6_FIGURE({"Hit editor, scrolled frame, 5000 hits, 10 min shown", "hitEditorScrolledFrame/seconds:600", cpuMs, Aim::Below, 16.0, "ms"});
BT6_FIGURE({"Hit editor, one nudge", "hitEditorNudge", cpuMs, Aim::Below, 50.0, "ms", "without the map's rebuild"});

} // namespace
} // namespace bt6
