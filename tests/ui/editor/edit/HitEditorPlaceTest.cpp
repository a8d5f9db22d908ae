#include "ui/edit/detail/DetailLane.h"
#include "ui/editor/StandaloneRig.h"
#include "ui/shell/pages/EditPage.h"

namespace bt6::test {
namespace {

constexpr int rate = 44100;

/// The hit editor on a 20 s recording, drawn and ticked as the program does, whose view shows 8 s of it.
class HitEditorPlace : public StandaloneRig {
protected:
    void SetUp() override
    {
        editor.setSize(1280, 800);
        editor.setVisible(true);
        const auto tone = writeTone("tone.wav");
        drop({tone});
        ASSERT_TRUE(comesToPlay(tone));
        load(writeRecording(scratchPath("take.wav"), snareTrack(rate, 40).mix, rate, 1));
        tick(5);
    }

    void tick(int times = 1)
    {
        for (int i = 0; i < times; ++i) {
            pumpPending();
            processor->timerCallback();
            editor.timerCallback();
            view.vizTick(seconds += 0.033);
        }
    }

    /// The view goes on being drawn while the export runs, as it is on screen.
    void exportWhileTheViewIsDrawn()
    {
        press("Export");
        choosers.answer({scratch("export.wav")});
        while (status().busy || status().exporting)
            tick();
        tick(5);
    }

    double viewStartSeconds() { return view.detailLane().window().start() / rate; }

    ui::edit::EditView& view = shell.workspace.page<ui::shell::EditPage>(ui::shell::ViewId::Edit)->editView;
    ui::edit::EditViewModel& model = view.model;
    double seconds = 0.0;
};

TEST_F(HitEditorPlace, AnExportLeavesTheViewAndThePlayheadWhereTheUserHadThem)
{
    auto& lane = view.detailLane();
    ASSERT_LT(lane.window().span(), 10.0 * rate);
    lane.setView(lane.window().span(), 5.0 * rate);
    workflow.seek(6 * rate);
    runAudioBlock();
    tick(5);
    ASSERT_DOUBLE_EQ(viewStartSeconds(), 5.0);

    exportWhileTheViewIsDrawn();
    runAudioBlock();
    tick(5);
    EXPECT_DOUBLE_EQ(viewStartSeconds(), 5.0);
    EXPECT_EQ(model.backend().playheadSamples(), 6 * rate);

    // Nor does the next edit, its undo or a click on the waveform take the view to where the export ended.
    const auto hit = std::ranges::find_if(model.laneHits(core::Lane::Snare),
                                          [](const auto& each) { return each.position > 7 * rate; });
    ASSERT_NE(hit, model.laneHits(core::Lane::Snare).end());
    model.setSelection(hit->key);
    model.removeSelectedHits();
    tick(5);
    EXPECT_DOUBLE_EQ(viewStartSeconds(), 5.0) << "after the edit";
    shell.undoHost.undoOrRedo(false);
    tick(5);
    EXPECT_DOUBLE_EQ(viewStartSeconds(), 5.0) << "after its undo";
    click(lane, {lane.getWidth() / 2, lane.getHeight() / 2});
    runAudioBlock();
    tick(5);
    EXPECT_DOUBLE_EQ(viewStartSeconds(), 5.0) << "after a click";
}

} // namespace
} // namespace bt6::test
