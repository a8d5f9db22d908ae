/*
 * Opens the set editor from the library and edit pages, and keeps an open one in step with its
 * lane. The callbacks that the constructor wires end in openEditor(), directly or after a load,
 * and opened() then notes the overlay, its lane and that lane's path in `watched`. tick() compares
 * this note with what the lane plays now, and also reports working copies that did not load. Lane
 * data is read under the state lock, which openEditor() does not hold while it asks about another
 * lane's work.
 */
#include "ui/editor/qubedit/QubEditWiring.h"

#include "core/Utf8.h"
#include "processor/Loadout.h"
#include "state/UnsavedFolder.h"
#include "ui/qubedit/logic/SaveLocations.h"
#include "ui/edit/samples/SamplePane.h"
#include "ui/shell/pages/EditPage.h"
#include "ui/shell/pages/LibraryPage.h"

namespace bt6::ui::editor {

QubEditWiring::QubEditWiring(EditorContext& shared) : editor(shared)
{
    {
        // The count so far is the baseline, so that the first tick does not report failures from
        // before this object existed.
        const auto lock = editor.lockState();
        seenCopyFailures = editor.processor.loadout().preview.lastFailure().count;
    }
    editor.shell.makeQubEditDeps = [this](int lane, bool fullEditor) { return bundle.make(lane, fullEditor); };
    wireViews();
}

QubEditWiring::~QubEditWiring() = default;

void QubEditWiring::wireViews()
{
    auto& shell = editor.shell;
    const auto edit = [this](const juce::File& file) { editFile(file); };
    if (auto* page = shell.workspace.page<shell::LibraryPage>(shell::ViewId::Library)) {
        auto& view = page->libraryView;
        view.setEditor = this;
        view.rankedList.onEditQub = edit;
        view.fileBrowser.onEditQub = edit;
    }
    if (auto* page = shell.workspace.page<shell::EditPage>(shell::ViewId::Edit))
        if (auto* pane = page->samplePane()) {
            pane->onEditQub = [this] { openEditor(); };
            pane->rankedList.onEditQub = edit;
            pane->fileBrowser.onEditQub = edit;
        }
}

void QubEditWiring::newSet()
{
    openEditor([](qubedit::QubEditOverlay& overlay) { overlay.doNew(); });
}

void QubEditWiring::editorClosing()
{
    // With an empty watch followLaneSet() returns at once. The shell's factory captures this
    // object, so it goes too.
    watched = {};
    editor.shell.makeQubEditDeps = {};
}

int QubEditWiring::otherLaneWithWork(int lane) const
{
    // A pending snapshot is reported before the recorded one: asked for lane 0 while the record
    // belongs to lane 2 and a snapshot of lane 3 is being written, this returns 3.
    const auto lock = editor.lockState();
    const auto& record = editor.processor.context().retainedState.unsaved;
    const int owner = record.editorLane;
    const bool held = record.present && owner != lane && isUnsavedQubPath(record.editorSnapshot);
    const auto& unsaved = editor.processor.loadout().unsaved;
    for (int other = 0; other < core::laneCount; ++other)
        if (other != lane && unsaved.isSnapshotPending(other))
            return other;
    return held ? owner : -1;
}

void QubEditWiring::openEditor(std::function<void(qubedit::QubEditOverlay&)> then)
{
    // The watch is set before `then` runs, so it holds the lane's path as it was before, say,
    // doNew() changes anything.
    auto open = [this, then = std::move(then)] {
        auto& overlay = editor.shell.openQubEditor();
        opened(overlay);
        if (then)
            then(overlay);
    };
    // The instance keeps one record of unsaved work, which the editor on this lane would take over.
    if (const int other = otherLaneWithWork(editor.shell.laneSelection.current()); other >= 0)
        editor.laneLoading.gateLoad(other, std::move(open));
    else
        open();
}

void QubEditWiring::opened(qubedit::QubEditOverlay& overlay)
{
    const auto lock = editor.lockState();
    const int lane = overlay.lane();
    watched = {&overlay, lane, core::isLane(lane) ? editor.processor.loadout().sets.path(lane) : std::string()};
}

void QubEditWiring::editFile(const juce::File& file)
{
    const int lane = editor.shell.laneSelection.current();
    editor.laneLoading.load({.lane = lane,
                             .path = file.getFullPathName().toStdString(),
                             .onLoaded = [this] { openEditor(); }});
}

void QubEditWiring::tick(bool)
{
    followLaneSet();
    reportFailedWorkingCopy();
}

void QubEditWiring::reportFailedWorkingCopy()
{
    EditorPreview::Failure failed;
    {
        const auto lock = editor.lockState();
        failed = editor.processor.loadout().preview.lastFailure();
    }
    // The new count is stored whichever way the test goes, so a failure is told once. Going from 2
    // to 4 between two ticks gives one notice, with the reason of the latest.
    if (std::exchange(seenCopyFailures, failed.count) == failed.count || !core::isLane(failed.lane))
        return;
    const std::string lane(core::laneNames[static_cast<std::size_t>(failed.lane)]);
    editor.notices.showEditorNotice("The edited set cannot be played",
                                    core::utf8("The " + lane + " lane goes on playing the set that it had: the set "
                                               "editor's working copy did not load (" + failed.reason + ")."));
}

void QubEditWiring::followLaneSet()
{
    auto* overlay = editor.shell.currentQubEditor();
    if (overlay == nullptr || overlay != watched.overlay || !core::isLane(watched.lane))
        return;
    const auto lock = editor.lockState();
    const auto now = editor.processor.loadout().sets.path(watched.lane);
    if (now == watched.setPath)
        return;
    // Its own saves and working copies put the lane where the editor already is.
    const auto& view = overlay->viewModel();
    // A path in the "Unsaved" folder or the file that the editor already shows needs no reopening.
    const bool own = isUnsavedQubPath(now) || qubedit::logic::samePath(now, view.currentPath());
    const bool holdsEdits = overlay->model().editCounter != overlay->model().savedEditCounter;
    // The path is noted even when it is not followed. A set that arrives while the editor holds
    // edits is therefore not opened later, when these are saved, unless the lane's path changes
    // again.
    if (own || holdsEdits || editor.shell.laneSelection.current() != watched.lane) {
        watched.setPath = now;
        return;
    }
    // opened() renews the watch, so the next tick sees no change. It takes the state lock while it
    // is held here, so the lock must allow the same thread to enter twice.
    opened(editor.shell.openQubEditor());
}

} // namespace bt6::ui::editor
