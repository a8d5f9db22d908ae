#include "support/MessageLoop.h"
#include "support/gui/Controls.h"
#include "ui/qubedit/QubEditOverlay.h"

#include <gmock/gmock.h>

namespace bt6::ui::qubedit {
namespace {

using testing::ElementsAre;

/// A new set whose snapshots go to a writer that the test answers by hand.
struct Snapshots : testing::Test {
    /// Records each job and keeps its answer for the test.
    struct Writer final : UnsavedSnapshots {
        Snapshots& test;
        explicit Writer(Snapshots& owner) : test(owner) {}
        void writeSnapshot(logic::SnapshotJob job, std::function<void(std::string)> done) override
        {
            test.written.push_back(job.editCount);
            test.pending.push_back(std::move(done));
        }
        void dropSnapshot(const std::string&) override {}
        void setDirty(bool) override {}
        void unsavedResolved() override {}
    };

    std::uint32_t nowMs = 0;
    std::vector<std::uint64_t> written; ///< the edit count of each job handed over
    std::vector<std::function<void(std::string)>> pending;
    std::unique_ptr<QubEditOverlay> editor;

    void open(bool liveLane = false)
    {
        QubEditDeps deps;
        deps.liveLane = liveLane;
        deps.snapshots = std::make_shared<Writer>(*this);
        editor = std::make_unique<QubEditOverlay>(std::move(deps));
        editor->clockMs = [this] { return nowMs; };
    }

    void edit()
    {
        std::vector<float> hit(64, 0.5f);
        ASSERT_NE(editor->viewModel().addSampleFromPcm("Hit", hit, 1, 44100, 0.5, 0, 0, {}), 0u);
    }

    std::uint64_t edits() { return editor->model().editCounter; }

    /// Ticks every 500 ms up to `until`.
    void tickUntil(std::uint32_t until)
    {
        for (; nowMs <= until; nowMs += 500)
            editor->snapshotScheduler()->tick();
        nowMs -= 500;
    }
};

TEST_F(Snapshots, FollowTheLastEditOnceItHasRestedTwoSeconds)
{
    open();
    edit();
    tickUntil(1000);
    nowMs = 1500;
    edit();
    tickUntil(3000);
    EXPECT_TRUE(written.empty());
    tickUntil(3500);
    EXPECT_THAT(written, ElementsAre(edits()));
    pending.at(0)("/unsaved/a-1.qub");
    tickUntil(6000);
    EXPECT_EQ(written.size(), 1u) << "once";
}

TEST_F(Snapshots, AFailedWriteIsTriedAgainAndOnlyOneIsInFlight)
{
    open(true);
    edit();
    const auto first = edits();
    editor->snapshotScheduler()->tick();
    ASSERT_EQ(written.size(), 1u);
    edit();
    editor->snapshotScheduler()->tick();
    EXPECT_EQ(written.size(), 1u) << "the first write has not finished";
    pending.at(0)("");
    editor->snapshotScheduler()->tick();
    EXPECT_THAT(written, ElementsAre(first, edits())) << "the newer edits follow once the first is done";
    pending.at(1)("");
    editor->snapshotScheduler()->tick();
    EXPECT_EQ(written.size(), 3u) << "a failed write is tried again";
}

TEST_F(Snapshots, ClosingHandsOverWhatNoSnapshotHolds)
{
    open();
    edit();
    editor.reset();
    EXPECT_EQ(written.size(), 1u);
    pending.at(0)("/unsaved/a-1.qub"); // the editor is gone; the answer is dropped

    open();
    editor.reset();
    EXPECT_EQ(written.size(), 1u) << "nothing to hand over for an unchanged set";

    // Edits that the user discarded as the editor closed are not handed over.
    open();
    edit();
    editor->doClose();
    test::pumpPending();
    test::answerMessageBox("Discard");
    editor.reset();
    EXPECT_EQ(written.size(), 1u);
}

} // namespace
} // namespace bt6::ui::qubedit
