#include "processor/host/StageWindow.h"
#include "support/MessageLoop.h"
#include "support/gui/PluginHost.h"
#include "support/gui/ScriptedChoosers.h"
#include "support/gui/Snapshot.h"
#include "ui/edit/detail/DetailLane.h"
#include "ui/editor/Brontal6AudioProcessorEditor.h"
#include "ui/editor/StandaloneRig.h"
#include "ui/shell/frame/FrameMetrics.h"
#include "ui/shell/pages/EditPage.h"

namespace bt6::test {
namespace {

constexpr int rate = 44100, blockSize = 256;

/// A plug-in in a host that plays a recording into it while the hit editor shows the live input.
class LiveHitEditor : public testing::Test {
protected:
    LiveHitEditor()
    {
        params::setValueNotifying(processor.context().parameters, "input.mode", static_cast<float>(params::InputMode::Live));
        host.prepare(rate, blockSize);
        processor.timerCallback();
        editor.filesDropped({tone}, 0, 0);
        pumpUntil([this] { return processor.loadout().sets.path(core::Lane::Snare) == tone; });
        editor.timerCallback();
    }

    PluginHost host{std::make_unique<Brontal6AudioProcessor>()};
    Brontal6AudioProcessor& processor = static_cast<Brontal6AudioProcessor&>(host.plugin());
    const std::string tone = writeTone("tone.wav");
    Brontal6AudioProcessorEditor editor{processor, std::make_unique<ScriptedChoosers>()};
    ui::edit::EditView& view = editor.context().shell.workspace.page<ui::shell::EditPage>(ui::shell::ViewId::Edit)->editView;
    ui::edit::EditViewModel& model = view.model;
};

TEST_F(LiveHitEditor, ShowsTheHitsThatItPlaysAsTheyArrive)
{
    ASSERT_EQ(processor.loadout().sets.path(core::Lane::Snare), tone);
    ASSERT_EQ(model.mode(), ui::edit::ViewMode::Live);
    const auto track = snareTrack(rate, 5);
    const auto output = host.play(track.mix);
    processor.timerCallback();
    editor.timerCallback();
    view.vizTick(1.0);

    const auto latency = processor.getLatencySamples();
    for (const auto onset : track.onsets())
        EXPECT_GT(amplitudeAt(std::span(output.channels[0]).subspan(onset + latency + 200, 256), toneHz, rate), 0.05);

    auto& backend = model.backend();
    EXPECT_TRUE(backend.isCapturing());
    EXPECT_GT(std::ssize(backend.capturePeaks()) * model.peakBlockSamples(), track.onsets().back());
    EXPECT_GE(model.timelineSamples(), track.onsets().back());

    const auto& marks = model.liveMarks();
    ASSERT_EQ(marks.size(), track.onsets().size());
    // The live timeline counts from where the capture began, which lies before this recording.
    const auto start = marks.front().origin - track.onsets().front();
    for (std::size_t hit = 0; hit < marks.size(); ++hit)
        EXPECT_NEAR(static_cast<double>(marks[hit].origin - start), static_cast<double>(track.onsets()[hit]), 0.01 * rate);
    EXPECT_GE(start, 0);
    EXPECT_LT(marks.back().origin, model.timelineSamples());
    EXPECT_FALSE(model.addHit(track.onsets()[1] + rate / 4)) << "the live input is not edited";
}

// The pictures are saved for people to look at.
TEST_F(LiveHitEditor, DrawsTheLiveInputAtTheSmallestAndLargestSize)
{
    const auto track = snareTrack(rate, 5);
    editor.setVisible(true);
    std::map<int, int> before;
    for (const bool playing : {false, true}) {
        if (playing)
            host.play(track.mix);
        processor.timerCallback();
        editor.timerCallback();
        for (const int width : {StageWindow::narrowest, StageWindow::widest}) {
            editor.setSize(width, width * ui::shell::designHeight / ui::shell::designWidth);
            view.vizTick(playing ? 2.0 : 1.0);
            const auto picture = saveSnapshot(editor, "hit-editor-" + juce::String(width) + (playing ? "-live" : "-live-empty"));
            auto& lane = view.detailLane();
            const auto area = editor.getLocalArea(&lane, lane.getLocalBounds());
            int lit = 0;
            for (int y = area.getY(); y < area.getBottom(); ++y)
                for (int x = area.getX(); x < area.getRight(); ++x)
                    lit += picture.getPixelAt(x, y).getBrightness() > 0.6f;
            if (!playing)
                before[width] = lit;
            else
                EXPECT_GT(lit, before[width] + 1000) << width;
        }
    }
}

} // namespace
} // namespace bt6::test
