/*
 * Follows an edit made in the set editor from its model to a snapshot file, the retained record of
 * unsaved work, the lane that plays the snapshot, and finally the saved set. Snapshots are written
 * and sets are loaded away from the message thread, so the tests pump messages until a state
 * appears instead of expecting it at once. Direct calls to the asynchronous loader and the preview
 * are made under the context's state lock, which is released before any waiting. Most tests share
 * a fixture whose snare lane already plays a set of three samples; a parameterised one saves a
 * second sound into a set, and the last test owns its window so that it can destroy it.
 */
#include "core/log/Log.h"
#include "core/log/Trace.h"
#include "format/Qub6File.h"
#include "platform/Files.h"
#include "platform/PathText.h"
#include "sources/instrument/Instrument.h"
#include "state/UnsavedFolder.h"
#include "ui/edit/settings/PanelField.h"
#include "ui/editor/EditorRig.h"
#include "ui/editor/edit/backend/SessionInstruments.h"
#include "ui/editor/qubedit/SnapshotWriting.h"
#include "ui/library/browse/RowSelection.h"
#include "ui/qubedit/sample/SampleEditor.h"
#include "ui/shell/pages/EditPage.h"
#include "ui/shell/pages/LibraryPage.h"

#include <algorithm>
#include <fstream>
#include <mutex>
#include <thread>

namespace bt6::test {
namespace {

using ui::shell::OverlayKind;

/// The snare plays a set of three samples, and the set editor opens on the selected lane.
class QubEditing : public EditorRig {
protected:
    void SetUp() override
    {
        keepScoutOff(core::Lane::Snare);
        keepScoutOff(core::Lane::Kick);
        // Dropping the file only starts the load. Waiting here keeps a test from opening the
        // editor on a lane that does not have the set yet.
        drop({snareSet});
        ASSERT_TRUE(comesToPlay(snareSet));
    }

    // The result can be null: when unsaved work of another lane has to be asked about first, the
    // question stands where the editor would open. Callers check the pointer or pump until an
    // editor is there.
    ui::qubedit::QubEditOverlay* editQub(int lane)
    {
        shell.laneSelection.select(lane);
        press("EDIT QUB");
        return shell.currentQubEditor();
    }

    /// One edit that the editor's snapshots take up: the set's first sample goes to the last band.
    void moveASample(ui::qubedit::QubEditOverlay& overlay)
    {
        auto& model = overlay.model();
        ASSERT_FALSE(model.samples.empty());
        // Bands count from zero, so with three bands the target is index 2. The model is changed
        // directly here, without a gesture, so the refresh after it is called by hand.
        model.moveSamplesToBand({model.samples.front().uid}, static_cast<std::int32_t>(model.bands.size()) - 1);
        overlay.postEditRefresh();
    }

    // This is a reference into live state that changes while messages are pumped. A test that
    // needs an earlier value, such as the path of a snapshot, has to copy it first.
    const state::UnsavedSetRecord& record() const { return processor->context().retainedState.unsaved; }

    bool recordsWorkOf(int lane)
    {
        // The record and its file may still be those of an earlier snapshot while a newer one is
        // being written, so the wait also requires that none is pending for the lane.
        return pumpUntil([&] {
            return record().present && record().editorLane == lane && fs::isFile(record().editorSnapshot) &&
                   !loadout.unsaved.isSnapshotPending(lane);
        });
    }

    // The file is written while the fixture is constructed, so it exists before SetUp drops it.
    // Only the path is constant: some tests write other contents to it.
    const std::string snareSet =
        drums::writeSet(scratchPath("Snare.qub"), drums::makeSetOf({noise(3000, 1), noise(3000, 2), noise(3000, 3)}));
};

TEST_F(QubEditing, OpensOnTheLanesSetAndTheLanePlaysEachEdit)
{
    auto* overlay = editQub(core::Lane::Snare);
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(shell.overlayHost.overlayKind(), OverlayKind::QubEditor);
    EXPECT_EQ(overlay->viewModel().currentPath(), snareSet);
    EXPECT_EQ(overlay->model().liveSampleCount, 3u);
    // While the set editor is open, the shell's undo host must point to the editor's own undo
    // manager.
    EXPECT_EQ(shell.undoHost.overlayManager(), &overlay->undoManager());

    moveASample(*overlay);
    ASSERT_TRUE(recordsWorkOf(core::Lane::Snare));
    EXPECT_EQ(record().editorSource, snareSet);
    // The lane plays the snapshot as a preview, while its path goes on naming the set. The two are
    // checked apart because only the first may change before a save.
    EXPECT_TRUE(pumpUntil([&] { return loadout.sets.details(core::Lane::Snare).previewPath == record().editorSnapshot; }));
    EXPECT_EQ(loadout.sets.path(core::Lane::Snare), snareSet);
}

TEST_F(QubEditing, ALanePlayingTheWorkingCopyIsNamedForItsSetBeforeAndAfterARestart)
{
    auto* overlay = editQub(core::Lane::Snare);
    ASSERT_NE(overlay, nullptr);
    moveASample(*overlay);
    ASSERT_TRUE(recordsWorkOf(core::Lane::Snare));
    // The state is saved only once the preview plays, so that it describes a lane whose sound
    // comes from the working copy.
    ASSERT_TRUE(pumpUntil([&] { return loadout.sets.details(core::Lane::Snare).previewPath == record().editorSnapshot; }));
    juce::MemoryBlock saved;
    processor->getStateInformation(saved);

    const auto restarted = makeStandaloneInstance();
    restarted->setStateInformation(saved.getData(), static_cast<int>(saved.getSize()));
    for (auto* instance : {processor.get(), restarted.get()}) {
        ui::editor::SessionAccess access(*instance);
        const ui::editor::SessionInstruments instruments(access);
        // This makes sure that the instrument really comes from the snapshot file. Without it the
        // names below could be right merely because the original set was still playing.
        ASSERT_TRUE(pumpUntil([&] {
            const auto instrument = access.instrument(core::Lane::Snare);
            return instrument && instrument->path == record().editorSnapshot;
        }));
        EXPECT_EQ(instruments.laneQubInfo(core::Lane::Snare).name, "Snare");
        EXPECT_EQ(instruments.slotChannelNames(core::Lane::Snare, -1).at(0), "Snare \u2014 Direct");
    }
}

TEST_F(QubEditing, WorkThatAFrameClickClosedIsKeptAndAskedAboutBeforeAnotherLaneTakesTheEditor)
{
    auto* overlay = editQub(core::Lane::Snare);
    ASSERT_NE(overlay, nullptr);
    moveASample(*overlay);
    // A click on a frame control closes the panel without the editor's own question.
    shell.overlayHost.closeOverlay();
    ASSERT_TRUE(recordsWorkOf(core::Lane::Snare));
    // A copy, because the record is read again after the editor has been reopened and must still
    // give this path.
    const auto working = record().editorSnapshot;

    // The snare's editor opens on the work as it was left.
    overlay = editQub(core::Lane::Snare);
    ASSERT_NE(overlay, nullptr);
    // The counters differ while there are unsaved edits, so the reopened editor must still know
    // that its work was not saved.
    EXPECT_NE(overlay->model().editCounter, overlay->model().savedEditCounter);
    const auto& moved = overlay->model().samples.front();
    EXPECT_EQ(overlay->model().bandIndexOf(moved.bandId), static_cast<int>(overlay->model().bands.size()) - 1);
    shell.overlayHost.closeOverlay();
    ASSERT_TRUE(recordsWorkOf(core::Lane::Snare));
    // Opening and closing without a further edit must keep the same snapshot file.
    EXPECT_EQ(record().editorSnapshot, working);

    const auto asked = [this] { return shell.overlayHost.overlayKind() == OverlayKind::UnsavedLoad; };
    // The returned pointer is ignored, since the question is expected in place of the editor.
    editQub(core::Lane::Kick);
    pumpPending();
    ASSERT_TRUE(asked());
    press("CANCEL");
    ASSERT_TRUE(pumpUntil([&] { return !asked(); }));
    EXPECT_EQ(shell.currentQubEditor(), nullptr);
    // Cancelling opens no editor and leaves the snapshot on disk, which is what allows the same
    // question to come up again below.
    EXPECT_TRUE(fs::isFile(working));

    editQub(core::Lane::Kick);
    pumpPending();
    ASSERT_TRUE(asked());
    press("DON'T SAVE");
    ASSERT_TRUE(pumpUntil([&] { return shell.currentQubEditor() != nullptr; }));
    EXPECT_EQ(shell.currentQubEditor()->lane(), core::Lane::Kick);
    // Declining to save gives up the work in both places, the file and the record, before the
    // kick's editor holds the overlay.
    EXPECT_FALSE(fs::isFile(working));
    EXPECT_TRUE(record().editorSnapshot.empty());
}

TEST_F(QubEditing, DiscardingOnCloseLeavesNoWorkBehind)
{
    auto* overlay = editQub(core::Lane::Snare);
    ASSERT_NE(overlay, nullptr);
    moveASample(*overlay);
    ASSERT_TRUE(recordsWorkOf(core::Lane::Snare));
    const auto working = record().editorSnapshot;

    // Unlike closeOverlay(), this way of closing brings up the editor's own question, and the
    // message box is answered after pending messages have run.
    overlay->doClose();
    pumpPending();
    answerMessageBox("Discard");
    ASSERT_TRUE(pumpUntil([&] { return shell.currentQubEditor() == nullptr; }));
    // A snapshot that was still being written could put the file back after the check, so the test
    // waits until none is pending before it looks.
    EXPECT_TRUE(pumpUntil([&] { return !loadout.unsaved.isSnapshotPending(core::Lane::Snare); }));
    pumpPending();
    EXPECT_FALSE(fs::isFile(working));
    EXPECT_TRUE(record().editorSnapshot.empty());
    // An empty preview path means that the lane has gone back from the working copy to its own
    // set.
    EXPECT_TRUE(pumpUntil([&] { return loadout.sets.details(core::Lane::Snare).previewPath.empty(); }));
}

TEST_F(QubEditing, ALoadIntoTheLaneAsksAboutWorkThatIsStillBeingWritten)
{
    auto* overlay = editQub(core::Lane::Snare);
    ASSERT_NE(overlay, nullptr);
    moveASample(*overlay);
    // The test deliberately does not wait for the record here, unlike the others: the question
    // must come up even though only a pending snapshot stands for the work.
    shell.overlayHost.closeOverlay();
    // No snapshot of the edit has been recorded yet; the one that closing handed over is on its way.
    drop({drums::writeSet(scratchPath("Next.qub"), drums::makeSetOf({noise(3000, 9)}))});
    ASSERT_TRUE(pumpUntil([&] { return shell.overlayHost.overlayKind() == OverlayKind::UnsavedLoad; }));
    press("CANCEL");
    // The cancelled load must not cost the work either: the snapshot still arrives and the lane
    // keeps its set.
    EXPECT_TRUE(recordsWorkOf(core::Lane::Snare));
    EXPECT_EQ(loadout.sets.path(core::Lane::Snare), snareSet);
}

TEST_F(QubEditing, TheEditorFollowsItsLaneToAnotherSetUnlessItHoldsEdits)
{
    auto* overlay = editQub(core::Lane::Snare);
    ASSERT_NE(overlay, nullptr);
    const auto other = drums::writeSet(scratchPath("Other.qub"), drums::makeSetOf({noise(3000, 5), noise(3000, 6)}));
    {
        // The lock covers the request alone. It is released before the wait below, during which
        // the load is completed.
        const auto lock = editor.context().lockState();
        loadout.loader.loadQubAsync({core::Lane::Snare, other, QubLoadOrigin::Auto});
    }
    ASSERT_TRUE(comesToPlay(other));
    // The editor notices on its timer that the lane has changed sets, so the timer is called by
    // hand.
    editor.timerCallback();
    // The pointer is fetched again because following the lane may replace the overlay, and the old
    // one must not be used after that.
    overlay = shell.currentQubEditor();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->viewModel().currentPath(), other);

    moveASample(*overlay);
    ASSERT_NE(overlay->model().editCounter, overlay->model().savedEditCounter);
    {
        const auto lock = editor.context().lockState();
        loadout.loader.loadQubAsync({core::Lane::Snare, snareSet, QubLoadOrigin::Auto});
    }
    ASSERT_TRUE(comesToPlay(snareSet));
    editor.timerCallback();
    // The lane now plays the first set, yet the same overlay stays open on the other one, because
    // replacing it would lose the edit.
    EXPECT_EQ(shell.currentQubEditor(), overlay);
    EXPECT_EQ(overlay->viewModel().currentPath(), other);
}

TEST_F(QubEditing, ASetSavedUnderANewNamePlaysInTheLaneAndIsListedByTheFileBrowsers)
{
    auto* page = shell.workspace.page<ui::shell::LibraryPage>(ui::shell::ViewId::Library);
    ASSERT_NE(page, nullptr);
    auto& browser = page->libraryView.fileBrowser;
    // The folder is opened before the new file is written into it, so the browser's rows are out
    // of date on purpose.
    browser.navigateTo(juce::String(fs::parentPath(snareSet)), true);
    const auto renamed = drums::writeSet(scratchPath("Snare edit.qub"), drums::makeSetOf({noise(3000, 7)}));
    const auto lists = [&](const std::string& path) {
        return ui::library::browse::indexOfPath(browser.rows(), path) >= 0;
    };
    ASSERT_TRUE(lists(snareSet));
    ASSERT_FALSE(lists(renamed)) << "the browser shows what it found when it last looked";

    // No save is run: the file is already on disk and the follower is only told about it. Since
    // the row was missing just before, its appearance below is the follower's doing.
    shell.makeQubEditDeps(core::Lane::Snare, true)
        .saveFollower->followWritten(
            ui::qubedit::SetWritten{.previousPath = snareSet, .path = renamed, .renamed = true});
    EXPECT_TRUE(lists(renamed));
    EXPECT_TRUE(comesToPlay(renamed));
}

TEST_F(QubEditing, SavingInPlaceReloadsTheStackSlotsThatPlayTheSet)
{
    {
        const auto lock = editor.context().lockState();
        ASSERT_EQ(loadout.stacks.loadIntoStackSlot(core::Lane::Kick, 0, snareSet), "");
    }
    const auto& engine = processor->context().engine;
    ASSERT_NE(engine.slotInstrument(core::Lane::Kick, 0), nullptr);
    ASSERT_EQ(engine.slotInstrument(core::Lane::Kick, 0)->heads.headCount(), 3u);

    // The path stays the same, so the head count is what tells the builds apart: three for the old
    // contents, two for the new.
    drums::writeSet(snareSet, drums::makeSetOf({noise(3000, 1), noise(3000, 2)}));
    shell.makeQubEditDeps(core::Lane::Snare, true)
        .saveFollower->followWritten(ui::qubedit::SetWritten{.previousPath = snareSet, .path = snareSet});
    // The builds are the load thread's; the message thread only asks for them.
    EXPECT_EQ(engine.laneInstrument(core::Lane::Snare)->heads.headCount(), 3u);
    // The result of the wait is not used. If it times out, the expectations below show which of
    // the two reloads is lacking.
    pumpUntil([&] {
        // The instrument is held in a local so that the null check and the head count concern the
        // same one, even if the slot changes in between.
        const auto layered = engine.slotInstrument(core::Lane::Kick, 0);
        return engine.laneInstrument(core::Lane::Snare)->heads.headCount() == 2u && layered != nullptr &&
               layered->heads.headCount() == 2u;
    });
    EXPECT_EQ(engine.laneInstrument(core::Lane::Snare)->heads.headCount(), 2u);
    ASSERT_NE(engine.slotInstrument(core::Lane::Kick, 0), nullptr);
    EXPECT_EQ(engine.slotInstrument(core::Lane::Kick, 0)->heads.headCount(), 2u)
        << "the layered copy plays the new file";
    // The reload replaces what the slot plays, not what the state remembers about it.
    EXPECT_EQ(processor->context().retainedState.stacks.lanes[core::Lane::Kick][0].path, snareSet);
}

// The reloads that follow a save tell the user nothing; the log counts what each of them gave.
TEST_F(QubEditing, ASaveInPlaceLogsHowManyOfItsReloadsPlayTheFileAsWritten)
{
    {
        const auto lock = editor.context().lockState();
        ASSERT_EQ(loadout.stacks.loadIntoStackSlot(core::Lane::Kick, 0, snareSet), "");
    }
    // Lines can be logged from a thread other than the one that searches them, so both sides take
    // this lock.
    std::mutex guard;
    std::vector<std::string> lines;
    // The observer refers to locals of this test, so it has to be removed before they go out of
    // scope. The checks in the loop are non-fatal, which lets a failed case still reach the
    // removal at the end.
    log::setLineObserver([&](std::string_view line) {
        const std::scoped_lock locked(guard);
        lines.emplace_back(line);
    });
    // Only the end of a line is compared, so whatever the log puts in front of the message does
    // not matter.
    const auto logged = [&](const std::string& wanted) {
        const std::scoped_lock locked(guard);
        return std::ranges::any_of(lines, [&](const auto& line) { return line.ends_with("  " + wanted + "\n"); });
    };
    struct Case {
        const char* name;
        bool damaged;
        int othersLoaded;
        int ownLoaded;
    };
    // The kick's stack slot is the one other player of the file and the snare lane is its own,
    // hence 1 and 1 when the file loads, and 0 and 0 when it does not. Collected lines are kept
    // between the cases, but the differing counts keep the first case's line from satisfying the
    // second.
    for (const auto& [name, damaged, othersLoaded, ownLoaded] :
         {Case{"two samples", false, 1, 1}, Case{"damaged", true, 0, 0}}) {
        if (damaged)
            std::ofstream(snareSet, std::ios::binary) << "not a set";
        else
            drums::writeSet(snareSet, drums::makeSetOf({noise(3000, 1), noise(3000, 2)}));
        shell.makeQubEditDeps(core::Lane::Snare, true)
            .saveFollower->followWritten(ui::qubedit::SetWritten{.previousPath = snareSet, .path = snareSet});
        // The expected text comes from the shared trace formatter, so the test fixes the values
        // and not the layout of the line.
        const auto wanted =
            core::formatTraceLine(3080, {core::Lane::Snare, othersLoaded, ownLoaded}, fs::fileName(snareSet));
        EXPECT_TRUE(pumpUntil([&] { return logged(wanted); })) << name;
    }
    log::setLineObserver({});
}

TEST_F(QubEditing, ASnapshotWaitsForTheWorkingCopyThatIsStillLoadingInsteadOfOvertakingIt)
{
    ui::qubedit::logic::QubEditViewModel set;
    // The set is opened in a view model without an overlay, so no editor writes snapshots of its
    // own and the test decides when this one is handed over.
    ASSERT_TRUE(set.openFile(snareSet, ui::qubedit::logic::standardReadLimits()));
    set.model.moveSamplesToBand({set.model.samples.front().uid}, static_cast<std::int32_t>(set.model.bands.size()) - 1);
    auto job = ui::qubedit::logic::makeSnapshotJob(set);
    ASSERT_TRUE(job);
    std::optional<std::string> written;
    // Both are declared ahead of the callback that captures them by reference. The ticket gets its
    // value only after the callback has been handed over.
    LoadRequests::Ticket ticket;
    bool stillLoading = false;
    {
        const auto lock = editor.context().lockState();
        // The answer is delivered when messages are pumped, which is why the loop below sleeps
        // instead: pumping there would run the callback before the other copy was requested, with
        // a ticket that had not been set.
        ui::editor::writeUnsavedSnapshot(*processor, {.lane = core::Lane::Snare}, std::move(*job),
                                         [&](std::string path) {
                                             written = std::move(path);
                                             // A newer request for the lane would make the ticket
                                             // out of date, so a current ticket means that the
                                             // snapshot has not displaced the load in progress.
                                             stillLoading = loadout.sets.requests.isCurrent(ticket);
                                         });
    }
    // The snapshot's answer waits in the message queue ahead of the working copy's load.
    while (!processor->context().unsavedPool.isIdle())
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    const auto loading = drums::writeSet(
        unsavedSubfolder(loadout.unsaved.instanceId()).getChildFile("Loading.qub").getFullPathName().toStdString(),
        drums::makeSetOf({noise(3000, 9)}));
    {
        // The request and the reading of its ticket share one lock, so that the latest ticket is
        // the one of this request.
        const auto lock = editor.context().lockState();
        loadout.preview.requestEditorPreview(core::Lane::Snare, loading);
        ticket = loadout.sets.requests.latest(core::Lane::Snare);
    }
    ASSERT_TRUE(pumpUntil([&] { return written.has_value(); }));
    ASSERT_FALSE(written->empty());
    EXPECT_TRUE(stillLoading) << "the copy that was loading went on loading";
    // Waiting must not turn into dropping: once the other copy is through, the snapshot becomes
    // the lane's preview.
    EXPECT_TRUE(pumpUntil([&] { return loadout.sets.details(core::Lane::Snare).previewPath == *written; }))
        << "the snapshot plays once that copy has loaded";
}

TEST_F(QubEditing, EditOnALibraryRowLoadsItIntoTheLaneAndOpensTheEditorOnIt)
{
    const auto row = drums::writeSet(scratchPath("Row.qub"), drums::makeSetOf({noise(3000, 7), noise(3000, 8)}));
    auto* page = shell.workspace.page<ui::shell::LibraryPage>(ui::shell::ViewId::Library);
    ASSERT_NE(page, nullptr);
    shell.laneSelection.select(core::Lane::Snare);
    // The row's callback is invoked directly. The editor may open only after the set has loaded,
    // so both the lane's path and the editor's path must already be the row's when it appears.
    page->libraryView.rankedList.onEditQub(juce::File(row));
    ASSERT_TRUE(pumpUntil([&] { return shell.currentQubEditor() != nullptr; }));
    EXPECT_EQ(loadout.sets.path(core::Lane::Snare), row);
    EXPECT_EQ(shell.currentQubEditor()->viewModel().currentPath(), row);
}

TEST_F(QubEditing, OnlyTheEditorItselfGetsTheLanesPlayedSamplesAndLiveLevels)
{
    // The second argument tells the two uses apart: false gives the bundle for a chooser, true the
    // one for the editor itself.
    const auto chooserBundle = shell.makeQubEditDeps(core::Lane::Snare, false);
    EXPECT_FALSE(chooserBundle.liveLane);
    EXPECT_EQ(chooserBundle.playedSamples, nullptr);
    EXPECT_FALSE(chooserBundle.liveRoomLevels);
    EXPECT_NE(chooserBundle.setPreview, nullptr) << "the preview serves every view";

    const auto editorBundle = shell.makeQubEditDeps(core::Lane::Snare, true);
    EXPECT_TRUE(editorBundle.liveLane);
    EXPECT_NE(editorBundle.playedSamples, nullptr);
    EXPECT_TRUE(editorBundle.liveRoomLevels);
}

TEST_F(QubEditing, ARoomLevelDraggedInTheEditorMovesTheLanesFaderByWhatTheSetLiftsItAbove)
{
    // The room is stored at twice unity: the lane's fader stands at 100 % and the set's gain carries the rest.
    auto loud = drums::makeSet({.bands = 1, .takes = 1, .withRoom = true});
    // The room is the last layer of the set, which is layer 1 in the calls below.
    loud.model.mtad.layers.back().level = 2.0;
    const auto path = drums::writeSet(scratchPath("Loud room.qub"), loud);
    drop({path});
    ASSERT_TRUE(comesToPlay(path));
    auto* page = shell.workspace.page<ui::shell::EditPage>(ui::shell::ViewId::Edit);
    ASSERT_NE(page, nullptr);
    // A fresh panel snapshot is taken on each call, so the value is what the panel would show at
    // that moment.
    const auto fader = [&] {
        return ui::edit::layerBlockValue(page->editView.model.panelSnapshot().lanes[core::Lane::Snare],
                                         ui::edit::PanelField::Level, 1);
    };
    ASSERT_FLOAT_EQ(fader(), 100.0f);

    const auto levels = shell.makeQubEditDeps(core::Lane::Snare, true).liveRoomLevels;
    ASSERT_NE(levels, nullptr);
    levels->begin(1);
    // The fader's 100 % stands for the set's level of 200 %, so 80 % of unity comes out as 80 /
    // 200, which is 40 % on the fader.
    levels->set(1, 80.0);
    EXPECT_FLOAT_EQ(fader(), 40.0f) << "80 % of the set's level is 40 % of the fader";
    levels->end(1, false);
    // Ending with false does not keep the dragged value, so the fader returns to where it stood
    // before begin().
    EXPECT_FLOAT_EQ(fader(), 100.0f);
}

// Samples longer than a stored head, as the shipped sets have them: each edit that the sample editor offers gives a
// set that loads, both the lane's working copy and the saved set.
TEST_F(QubEditing, EverySampleEditorEditSavesASetThatLoads)
{
    using ui::qubedit::SampleEditState;
    // Each function takes the state by value, changes one field and returns the copy through the
    // comma operator. The lambdas capture nothing, which is what lets them convert to plain
    // function pointers.
    const std::pair<const char*, SampleEditState (*)(SampleEditState)> edits[] = {
        {"Normalize", [](SampleEditState s) { return s.normalize = 1, s; }},
        {"Gain", [](SampleEditState s) { return s.gainDb = -6.0, s; }},
        {"Fade in", [](SampleEditState s) { return s.fadeInMs = 20.0, s; }},
        {"Reverse", [](SampleEditState s) { return s.reverse = 1, s; }},
        {"Remove DC", [](SampleEditState s) { return s.removeDc = 1, s; }},
        {"Trim", [](SampleEditState s) { return s.start = 2000, s; }},
    };
    const auto path = drums::writeSet(scratchPath("Long.qub"), drums::makeSetOf({noise(20000, 4), noise(20000, 5)}));
    drop({path});
    ASSERT_TRUE(comesToPlay(path));
    auto* overlay = editQub(core::Lane::Snare);
    ASSERT_NE(overlay, nullptr);
    // Nothing is undone between the passes, so each edit is applied to the first sample as the
    // earlier ones left it, and the later sets carry several edits.
    for (const auto& [name, change] : edits) {
        overlay->openSampleEditor(overlay->model().samples.front().uid);
        auto* sampleEditor = overlay->sampleEditor();
        ASSERT_NE(sampleEditor, nullptr);
        sampleEditor->commitState(change(sampleEditor->state()), name);
        // The path is copied before the edit is applied. Waiting for a different one keeps the
        // previous pass's snapshot from being taken for this one's.
        const auto before = record().editorSnapshot;
        ASSERT_TRUE(sampleEditor->applyEdit()) << name;
        pumpPending();

        ASSERT_TRUE(pumpUntil([&] { return record().editorSnapshot != before; }) && recordsWorkOf(core::Lane::Snare))
            << name;
        // The kick lane serves for the trial load, so the snare and the editor open on it are not
        // disturbed.
        EXPECT_EQ(loadout.loader.loadQubNow(core::Lane::Kick, record().editorSnapshot).error, "") << name;
        const auto saved = scratchPath(std::string("Edited ") + name + ".qub");
        ASSERT_TRUE(overlay->viewModel().saveToPath(saved)) << name;
        EXPECT_EQ(loadout.loader.loadQubNow(core::Lane::Kick, saved).error, "") << name;
    }
}

TEST_F(QubEditing, AWorkingCopyThatTheLaneCannotLoadIsToldOfAndTheLaneKeepsItsSet)
{
    auto* overlay = editQub(core::Lane::Snare);
    ASSERT_NE(overlay, nullptr);
    // The file goes where this instance keeps its working copies, and it exists by the time the
    // preview is asked for, so what fails is reading its contents and not finding it.
    const auto copy = unsavedSubfolder(loadout.unsaved.instanceId()).getChildFile("Broken.qub");
    ASSERT_TRUE(copy.getParentDirectory().createDirectory());
    ASSERT_TRUE(copy.replaceWithData("not a set", 9));
    {
        const auto lock = editor.context().lockState();
        loadout.preview.requestEditorPreview(core::Lane::Snare, copy.getFullPathName().toStdString());
    }
    const auto told = awaitNotice();
    EXPECT_NE(told.find("The edited set cannot be played"), std::string::npos) << told;
    EXPECT_NE(told.find("The Snare lane goes on playing the set that it had"), std::string::npos) << told;
    // The lane's path must still be the original set, so the notice's promise is checked against
    // the state as well.
    EXPECT_EQ(loadout.sets.path(core::Lane::Snare), snareSet);
}

/// A lane whose set has one sound, to which the set editor adds a second; the lane's panel can route only once both
/// are saved.
struct SecondSoundCase {
    const char* name;
    core::Lane lane;
    drums::Articulation first;
    const char* added;
    const char* step;                ///< the undo step that routes the two
    state::ArticulationRouting routed;

    // googletest finds this function by argument-dependent lookup and prints the case's name in
    // messages instead of the bytes of the struct.
    friend void PrintTo(const SecondSoundCase& param, std::ostream* out) { *out << param.name; }
};

class SecondSound : public EditorRig, public testing::WithParamInterface<SecondSoundCase> {
protected:
    void SetUp() override { keepScoutOff(GetParam().lane); }
    // A test that stops at a fatal assertion can leave the save question open, so it is closed
    // here.
    void TearDown() override { closeMessageBoxes(); }

    state::ArticulationRouting routing()
    {
        // The routing is read through the edit page's model, as the lane's panel gets it, and not
        // from the retained state.
        auto* page = shell.workspace.page<ui::shell::EditPage>(ui::shell::ViewId::Edit);
        return page->editView.model.panelSnapshot().lanes[GetParam().lane].routing;
    }
};

TEST_P(SecondSound, SavingTheSetRoutesTheLaneToBothSoundsAsAnUndoStep)
{
    const auto& param = GetParam();
    const auto set = drums::writeSet(scratchPath(std::string(param.name) + ".qub"),
                                     {.drum = param.first.stroke.drum, .articulations = {param.first}});
    editor.context().laneLoading.load({param.lane, set});
    ASSERT_TRUE(comesToPlay(set, param.lane));
    editor.timerCallback();
    ASSERT_EQ(routing(), state::ArticulationRouting());
    // Loading the set may itself have left an undo step. Its description is kept so that the end
    // of the test can tell that the history is back at this point.
    const auto lastStep = shell.undoHost.history.getUndoDescription().toStdString();

    shell.laneSelection.select(param.lane);
    press("EDIT QUB");
    auto* overlay = shell.currentQubEditor();
    ASSERT_NE(overlay, nullptr);
    ASSERT_TRUE(overlay->model().addArticulation(param.added));
    overlay->postEditRefresh();
    overlay->reassignSampleField(overlay->model().samples.front().uid, 'a');
    // The edits are the set editor's own until they are saved, though the lane plays them once the editor rests.
    ASSERT_TRUE(pumpUntil([&] { return !loadout.sets.details(param.lane).previewPath.empty(); }));
    // Hearing the second sound in the preview must not route the lane to it, because the saved set
    // still has only one.
    EXPECT_EQ(routing(), state::ArticulationRouting());

    press("SAVE");
    ASSERT_NE(openMessageBox(), nullptr);
    answerMessageBox("Save");
    // The answer reaches the save some messages later, and no load is in flight before it either.
    ASSERT_TRUE(pumpUntil([&] {
        // Equal counters show that the save has been done, and idle requests that the reload after
        // it has finished. Either one alone could hold too early.
        return overlay->model().editCounter == overlay->model().savedEditCounter &&
               !loadout.sets.requests.isAnyInFlight();
    }));
    EXPECT_EQ(loadout.sets.path(param.lane), set);
    EXPECT_EQ(routing(), param.routed);
    EXPECT_EQ(shell.undoHost.history.getUndoDescription().toStdString(), param.step);

    shell.overlayHost.closeOverlay();
    // One undo must bring back both the default routing and the earlier description, which proves
    // that the save added exactly one step.
    ASSERT_TRUE(shell.undoHost.history.undo());
    EXPECT_EQ(routing(), state::ArticulationRouting());
    EXPECT_EQ(shell.undoHost.history.getUndoDescription().toStdString(), lastStep);
}

state::ArticulationRouting tomsRouted()
{
    state::ArticulationRouting routing;
    // Slot 1 is the sound that the set began with and slot 2 the added one: zones 0 and 1 play the
    // floor tom, zones 2 and 3 the high tom.
    routing.zoneSlots = {1, 1, 2, 2};
    return routing;
}

state::ArticulationRouting ladderRouted()
{
    state::ArticulationRouting routing;
    // The added closed sound is number 2 and comes first, and the original open one is number 1
    // and comes second. The remaining entries keep their defaults.
    routing.ladderOrder[0] = 2;
    routing.ladderOrder[1] = 1;
    return routing;
}

// The last argument names each instance after its case, so the tests end in /toms and /hats.
// googletest needs such names to be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    QubEditing, SecondSound,
    testing::Values(
        // Floor to high: the two lower zones play the floor tom, the two upper ones the added high tom.
        SecondSoundCase{.name = "toms",
                        .lane = core::Lane::Toms,
                        .first = {"Floor Tom", {.drum = drums::Drum::Tom, .pitchHz = drums::floorTomHz}},
                        .added = "High Tom",
                        .step = "Tom sounds",
                        .routed = tomsRouted()},
        // Closed to open: the added closed hi-hat comes first.
        SecondSoundCase{.name = "hats",
                        .lane = core::Lane::Hat,
                        .first = {"Open", {.drum = drums::Drum::HiHat, .openness = 1.0f}},
                        .added = "Closed",
                        .step = "Reorder ladder",
                        .routed = ladderRouted()}),
    [](const testing::TestParamInfo<SecondSoundCase>& info) { return std::string(info.param.name); });

// This test does without the rig because it must destroy the window while the processor lives on.
TEST(QubEditorLife, AnEditLeftAsTheWindowClosesIsStillRecorded)
{
    const auto processor = makeStandaloneInstance();
    const auto set = drums::writeSet(scratchPath("Kept.qub"), drums::makeSetOf({noise(3000, 1), noise(3000, 2)}));
    auto window = std::make_unique<Brontal6AudioProcessorEditor>(*processor, std::make_unique<ScriptedChoosers>());
    auto& loadout = processor->loadout();
    window->filesDropped({juce::String(set)}, 0, 0);
    ASSERT_TRUE(pumpUntil([&] { return loadout.sets.path(core::Lane::Snare) == set; }));
    auto& shell = window->context().shell;
    shell.laneSelection.select(core::Lane::Snare);
    auto& overlay = shell.openQubEditor();
    overlay.model().moveSamplesToBand({overlay.model().samples.front().uid}, 1);
    overlay.postEditRefresh();
    // No messages are pumped between the edit and this line, so the edit is handed over as the
    // window goes down. The shell and overlay references dangle from here on, and only objects of
    // the processor are used below.
    window.reset();

    const auto& record = processor->context().retainedState.unsaved;
    // The record belongs to the processor, so it can still be filled in when no editor is left.
    ASSERT_TRUE(pumpUntil([&] { return record.present && fs::isFile(record.editorSnapshot); }));
    EXPECT_EQ(record.editorLane, core::Lane::Snare);
    EXPECT_EQ(record.editorSource, set);
}

} // namespace
} // namespace bt6::test
