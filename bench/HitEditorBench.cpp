/*
 * Times what the hit editor does on the message thread: scrolling, nudging, removing with undo,
 * and the search for similar hits. LongTrack holds an edit view alone on a drawn track, while
 * LoadedSession drives the whole standalone editor through loading a recording and dropping a tone
 * on it. Each bench builds its fixture before the loop, so the setup is not timed. Where a mean
 * would hide a stall, the bench keeps the longest step as a counter, and the figure rows at the
 * end hold these counters or the CPU time against their aims.
 */
#include "FigureTable.h"
#include "drums/Sets.h"
#include "drums/Track.h"
#include "processor/standalone/StandaloneWorkflow.h"
#include "support/MessageLoop.h"
#include "support/PrivateHome.h"
#include "support/gui/Controls.h"
#include "support/gui/DrawnTrack.h"
#include "support/gui/ParameterProcessor.h"
#include "support/gui/ScriptedChoosers.h"
#include "support/gui/StandaloneInstance.h"
#include "ui/edit/EditView.h"
#include "ui/edit/detail/DetailLane.h"
#include "ui/edit/similar/SimilarScan.h"
#include "ui/editor/Brontal6AudioProcessorEditor.h"
#include "ui/shell/pages/EditPage.h"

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

    // Members are built in this order and destroyed in reverse: JUCE must be up before the
    // processor and the view exist and go down after them, and the view comes last because it is
    // built on the four members before it.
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
        // Moves the window on a little, so that each frame differs from the last. The remainder
        // wraps the start before the window would pass the track's end: with a length of 1000
        // samples and a span of 200, a start of 803 becomes 3. The span must be shorter than the
        // track, or the divisor is not positive.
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
    // Each nudge has a gesture number of its own, so no two passes share a gesture.
    for (auto _ : state)
        editor.view.model.nudgeHit({core::Lane::Snare, test::DrawnTrack::hitSpacing}, 1, 0.0f, ++gesture);
}
BENCHMARK(hitEditorNudge)->Unit(benchmark::kMillisecond);

/// The standalone program's editor on a ten-minute recording with five thousand snare hits, each replaced by a tone.
struct LoadedSession {
    static constexpr int rate = 44100, hitCount = 5000;
    // 5000 hits at 0.12 s apart fill the 600 s exactly.
    static constexpr double spacingSeconds = 0.12, trackSeconds = 600.0;

    LoadedSession()
    {
        editor.setSize(1480, 860);
        const auto track = drums::renderTrack(drums::pulse({.drum = drums::Drum::Snare}, hitCount, spacingSeconds),
                                              rate, trackSeconds);
        const auto recording = test::writeRecording(test::scratchPath("long.wav"), track.mix, rate, 1);
        // The button comes first, since it is the press that asks the chooser for a file; the
        // scripted answer follows, and the message loop then runs until loading is over, for at
        // most ten minutes.
        press("Load audio file");
        choosers.answer({recording});
        test::pumpUntil([this] { return !processor->standalone().standaloneFileStatus().busy; }, 600'000);

        const auto tone = drums::writeWav(test::scratchPath("tone.wav"), test::sine(6000, 9000.0, rate, 0.8f), rate);
        editor.filesDropped({tone}, 0, 0);
        // The path alone is not enough: the lane may already name the tone while a request for a
        // set is still in flight.
        test::pumpUntil([&] {
            return processor->loadout().sets.path(core::Lane::Snare) == tone &&
                   !processor->loadout().sets.requests.isAnyInFlight();
        });
        // One tick of each by hand, the processor's first, so that a bench starts from a session
        // that has taken up the new sound.
        processor->timerCallback();
        editor.timerCallback();
    }

    void press(const std::string& title)
    {
        // The tick brings the controls up to date before the button is looked up by its title.
        editor.timerCallback();
        test::click(test::control<juce::Button>(editor, title));
    }

    std::size_t hitsShown() const { return view.model.laneHits(core::Lane::Snare).size(); }

    // The order matters here too: the editor refers to the processor and must be destroyed before
    // it, and the two references below it point into the editor. The cast of the choosers holds
    // because the editor was handed a ScriptedChoosers on the line above it.
    std::unique_ptr<Brontal6AudioProcessor> processor = test::makeStandaloneInstance();
    Brontal6AudioProcessorEditor editor{*processor, std::make_unique<test::ScriptedChoosers>()};
    test::ScriptedChoosers& choosers = static_cast<test::ScriptedChoosers&>(editor.context().choosers);
    ui::edit::EditView& view = editor.context().shell.workspace.page<ui::shell::EditPage>(ui::shell::ViewId::Edit)->editView;
};

/// A frame while the user scrolls: the view's tick, then the detail lane's picture.
void sessionScrolledFrame(benchmark::State& state)
{
    LoadedSession session;
    auto& view = session.view;
    auto& lane = view.detailLane();
    lane.setView(static_cast<double>(state.range(0)) * LoadedSession::rate, 0.0);
    juce::Image frame(juce::Image::ARGB, lane.getWidth(), lane.getHeight(), true);
    double seconds = 0.0, tickMs = 0.0, paintMs = 0.0, longestMs = 0.0;
    for (auto _ : state) {
        const double startMs = juce::Time::getMillisecondCounterHiRes();
        lane.scrollTo(std::llround(lane.window().sampleAt(2.3)) % (lane.window().length() - lane.window().spanSamples()));
        // The view's clock advances by a sixtieth of a second a frame, however long the frame
        // really took.
        view.vizTick(seconds += 1.0 / 60.0);
        const double tickedMs = juce::Time::getMillisecondCounterHiRes();
        juce::Graphics g(frame);
        lane.paint(g);
        const double endMs = juce::Time::getMillisecondCounterHiRes();
        // The scroll falls before the middle reading, so its cost is counted in tickMs and not in
        // paintMs.
        tickMs += tickedMs - startMs;
        paintMs += endMs - tickedMs;
        longestMs = std::max(longestMs, endMs - startMs);
    }
    const auto frames = static_cast<double>(state.iterations());
    state.counters["tickMs"] = tickMs / frames;
    state.counters["paintMs"] = paintMs / frames;
    state.counters["longestMs"] = longestMs;
    state.counters["hits"] = static_cast<double>(session.hitsShown());
}
// The view must be shorter than the track to scroll.
BENCHMARK(sessionScrolledFrame)->ArgName("seconds")->Arg(8)->Arg(300)->Unit(benchmark::kMillisecond);

/// One edit as the message thread does it: the command, the session's rebuild of the playing map, the view's sync
/// and the editor's next tick.
void sessionEdit(benchmark::State& state)
{
    LoadedSession session;
    auto& model = session.view.model;
    // The key is copied before any edit. Hit 2500 of 5000 lies about 300 s in, so half of the hits
    // come after it; at() throws if the lane holds too few.
    const auto middle = model.laneHits(core::Lane::Snare).at(LoadedSession::hitCount / 2).key;
    std::uint32_t gesture = 0;
    double longestMs = 0.0;
    for (auto _ : state) {
        const double startMs = juce::Time::getMillisecondCounterHiRes();
        switch (state.range(0)) {
        case 0:
            ++gesture;
            // Odd gestures move the hit by -1 and even ones by +1, so each pair brings it back and
            // it does not drift over a long run.
            model.nudgeHit(middle, gesture % 2 == 0 ? 1 : -1, 0.0f, gesture);
            break;
        case 1:
            model.setSelection(middle);
            model.removeSelectedHits();
            // Undoing within the same pass puts the hit back, so that the next pass can select it
            // by the same key.
            session.editor.context().shell.undoHost.undoOrRedo(false);
            break;
        }
        session.editor.timerCallback();
        longestMs = std::max(longestMs, juce::Time::getMillisecondCounterHiRes() - startMs);
    }
    state.counters["longestMs"] = longestMs;
    state.counters["hits"] = static_cast<double>(session.hitsShown());
}
BENCHMARK(sessionEdit)->ArgName("nudge0_removeUndo1")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

/// "Keep similar" over all the lane's hits, slice by slice: the longest slice is what holds the message thread.
void sessionSimilarScan(benchmark::State& state)
{
    LoadedSession session;
    auto& model = session.view.model;
    double longestMs = 0.0;
    float longestAtProgress = 0.0f;
    int slices = 0;
    for (auto _ : state) {
        ui::edit::SimilarScan scan;
        scan.start(model, model.laneHits(core::Lane::Snare).at(10).key);
        for (bool more = true; more;) {
            // Read before the step, so that it tells where the slice began and not where it ended.
            const float progress = scan.progress();
            const double startMs = juce::Time::getMillisecondCounterHiRes();
            more = scan.step(model);
            if (const double ms = juce::Time::getMillisecondCounterHiRes() - startMs; ms > longestMs)
                std::tie(longestMs, longestAtProgress) = std::pair(ms, progress);
            ++slices;
            // Handles waiting messages between slices, outside the timed part.
            test::pumpPending();
        }
        ui::edit::SimilarInfo info;
        // The time of applying covers finishing the scan, changing the model and the editor's tick
        // after it.
        const double startMs = juce::Time::getMillisecondCounterHiRes();
        const auto similar = scan.finish(&info);
        model.applySimilar(true, similar, info);
        session.editor.timerCallback();
        state.counters["applyMs"] = juce::Time::getMillisecondCounterHiRes() - startMs;
        state.counters["analysed"] = static_cast<double>(info.analysedCount);
    }
    state.counters["longestSliceMs"] = longestMs;
    // Below 0.7 while the features are fetched, then the clustering's.
    state.counters["longestAtProgress"] = longestAtProgress;
    state.counters["slices"] = slices;
}
// A single iteration, so that the scan sees a session that no earlier result has changed, and the
// slice count is that of one scan.
BENCHMARK(sessionSimilarScan)->Iterations(1)->Unit(benchmark::kMillisecond);

using bench::Aim;
using bench::cpuMs;
BT6_FIGURE({"Hit editor, scrolled frame, 5000 hits, 8 s shown", "hitEditorScrolledFrame/seconds:8", cpuMs, Aim::Below, 16.0, "ms"});
BT6_FIGURE({"Hit editor, scrolled frame, 5000 hits, 10 min shown", "hitEditorScrolledFrame/seconds:600", cpuMs, Aim::Below, 16.0, "ms"});
BT6_FIGURE({"Hit editor, one nudge", "hitEditorNudge", cpuMs, Aim::Below, 50.0, "ms", "without the map's rebuild"});
// The CPU time is a mean over the frames, with 16 ms just under a sixtieth of a second. One slow
// frame shows only in the longestMs counter.
BT6_FIGURE({"Session, scrolled frame with tick, 10 min track, 8 s shown", "sessionScrolledFrame/seconds:8", cpuMs, Aim::Below, 16.0, "ms", "the real editor and session"});
BT6_FIGURE({"Session, scrolled frame with tick, 10 min track, 5 min shown", "sessionScrolledFrame/seconds:300", cpuMs, Aim::Below, 16.0, "ms", "the real editor and session"});
// Judged by its longest pass in real time, unlike the nudge of the view alone, which is judged by
// mean CPU time.
BT6_FIGURE({"Session, nudge with the map's rebuild: longest", "sessionEdit/nudge0_removeUndo1:0", "longestMs", Aim::Below, 50.0, "ms"});
BT6_FIGURE({"Session, remove and undo: longest", "sessionEdit/nudge0_removeUndo1:1", "longestMs", Aim::Below, 50.0, "ms"});
BT6_FIGURE({"Session, keep similar: longest slice", "sessionSimilarScan", "longestSliceMs", Aim::Below, 50.0, "ms"});
BT6_FIGURE({"Session, keep similar: applying the result", "sessionSimilarScan", "applyMs", Aim::Below, 50.0, "ms"});

} // namespace
} // namespace bt6
