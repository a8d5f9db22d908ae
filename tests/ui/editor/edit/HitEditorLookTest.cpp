/*
 * Drives the hit editor through input modes, window sizes and zoom levels, saving a picture at
 * each stop and measuring how much of the detail lane is brightly lit. Each test first takes a
 * count with nothing loaded, then drops a drum set, waits until it plays and loads a rendered
 * recording. Later counts must beat the empty one by more than 1000 pixels, so the check rests on
 * the recording's drawing and not on the lane's own decoration.
 */
#include "drums/Sets.h"
#include "processor/host/StageWindow.h"
#include "ui/shell/frame/FrameMetrics.h"
#include "support/gui/Snapshot.h"
#include "ui/edit/detail/DetailLane.h"
#include "ui/editor/StandaloneRig.h"
#include "ui/shell/pages/EditPage.h"

namespace bt6::test {
namespace {

class HitEditorLook : public StandaloneRig {
protected:
    /// Saves the picture, and counts the pixels of the lane that are clearly lit.
    int look(const juce::String& name)
    {
        // Pending work and both timer callbacks run by hand before the tick, so the picture shows
        // the current state without waiting for real timers.
        pumpPending();
        processor->timerCallback();
        editor.timerCallback();
        view.vizTick(seconds += 0.033);
        const auto picture = saveSnapshot(editor, "hit-editor-" + name);

        auto* lane = findVisible(view, [](auto& c) { return dynamic_cast<ui::edit::DetailLane*>(&c) != nullptr; });
        // The lane's bounds are moved into editor coordinates to match the picture, and clipped to
        // it so that no pixel outside is read.
        const auto area = editor.getLocalArea(lane, lane->getLocalBounds()).getIntersection(picture.getBounds());
        int lit = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                lit += picture.getPixelAt(x, y).getBrightness() > 0.6f;
        return lit;
    }

    ui::edit::EditView& view = shell.workspace.page<ui::shell::EditPage>(ui::shell::ViewId::Edit)->editView;
    // Shared by every tick in a test and only ever increased, so the view never sees time run
    // backwards.
    double seconds = 0.0;
};

TEST_F(HitEditorLook, ARecordingAppearsInEachModeThatAnalysesIt)
{
    editor.setVisible(true);
    const int empty = look("empty");

    const auto set = drums::writeSet(scratchPath("Snare.qub"));
    drop({set});
    ASSERT_TRUE(comesToPlay(set));
    load(writeRecording(scratchPath("kit.wav"), drums::renderTrack(drums::rockBeat(1, 100.0), 44100, 3.0).mix, 44100,
                        1));
    look("drum");
    click(control(view, "▸"));
    EXPECT_GT(look("drum"), empty + 1000);

    setMode(params::InputMode::Kit);
    awaitIdle();
    EXPECT_GT(look("kit"), empty + 1000);

    // Live mode only gets a picture; its count is not checked.
    setMode(params::InputMode::Live);
    look("live");
}

// The pictures are saved for people to look at; what is asserted is that the lane shows the recording at both sizes.
TEST_F(HitEditorLook, EachModeFromTheWholeTrackToItsSamplesAtTheSmallestAndLargestSize)
{
    constexpr std::array widths{StageWindow::narrowest, StageWindow::widest};
    const auto sized = [this](int width) {
        // Multiplying before dividing keeps the design proportions, as integer division first
        // would drop the fraction.
        editor.setSize(width, width * ui::shell::designHeight / ui::shell::designWidth);
        return juce::String(width) + "-";
    };
    const auto atZoom = [this](double spanSamples, double start) {
        view.detailLane().setView(spanSamples, start);
        view.vizTick(seconds += 0.033);
    };
    editor.setVisible(true);
    // One baseline per width, since the lit area may change with the window size.
    std::map<int, int> empty;
    for (const int width : widths)
        empty[width] = look(sized(width) + "empty");
    setMode(params::InputMode::Kit);
    for (const int width : widths)
        look(sized(width) + "kit-empty");
    setMode(params::InputMode::Drum);

    const auto set = drums::writeSet(scratchPath("Snare.qub"));
    drop({set});
    ASSERT_TRUE(comesToPlay(set));
    const auto track = drums::renderTrack(drums::rockBeat(2, 100.0), 44100, 6.0);
    load(writeRecording(scratchPath("kit.wav"), track.mix, 44100, 1));
    const auto snare = track.onsets(drums::Drum::Snare).at(1);

    for (const auto mode : {params::InputMode::Drum, params::InputMode::Kit}) {
        setMode(mode);
        awaitIdle();
        const juce::String name = mode == params::InputMode::Drum ? "drum-" : "kit-";
        for (const int width : widths) {
            const auto prefix = sized(width) + name;
            atZoom(static_cast<double>(track.mix.size()), 0.0);
            EXPECT_GT(look(prefix + "whole"), empty[width] + 1000) << prefix;
            // A span of 44100 samples starting 22050 before the onset puts the snare hit mid-lane.
            atZoom(44100.0, static_cast<double>(snare) - 22050.0);
            look(prefix + "second");
            // Here the hit lies 100 samples into 400, a quarter of the way across.
            atZoom(400.0, static_cast<double>(snare) - 100.0);
            look(prefix + "samples");
        }
    }
}

} // namespace
} // namespace bt6::test
