/*
 * Turns files dragged over the shell into a hint, a highlight and finally a load. During the drag,
 * dragMoved first looks for a row that takes a set and otherwise shows a plan for the whole drop,
 * caching what is costly to find out; dragEnded clears those caches. drop decides afresh and then
 * hands a set to a row, adds files to the open set editor, loads one file on a lane, or has a new
 * set built. That build runs on dropPool between runDropImport and finishDropImport.
 */
#include "ui/editor/drops/FileDrops.h"

#include "core/Utf8.h"
#include "core/log/Log.h"
#include "format/Qub6Head.h"
#include "library/ranking/Ranking.h"
#include "platform/PathText.h"
#include "processor/Loadout.h"
#include "sources/names/DrumTypeGuess.h"
#include "state/UnsavedFolder.h"
#include "ui/widgets/sets/RouteChoices.h"

namespace bt6::ui::editor {
namespace {

using shell::FileDropKind;

constexpr int nowhere = DropSurface::nowhere;

enum TraceCode : std::uint16_t {
    FilesIgnored = 1904,
    NothingDropped = 1905,
    DropRefusedByEditor = 1906,
    AddedToEditor = 1907,
    FileDropped = 1908,
    ImportBegun = 1909,
    FilesUnreadable = 1910,
    ImportFailed = 1911,
};

bool isSetPath(const juce::String& path)
{
    return fs::lowerExtension(path.toStdString()) == "qub";
}

juce::File folderAt(const juce::String& path)
{
    // The absolute path test comes first because juce::File expects an absolute path. An empty
    // File means that the path is no folder.
    return juce::File::isAbsolutePath(path) && juce::File(path).isDirectory() ? juce::File(path) : juce::File();
}

juce::String nothingToLoadText(const juce::StringArray& paths)
{
    if (paths.size() > 1)
        return "None of the dropped files is a sample set or an audio file that Brontal reads.";
    const auto folder = folderAt(paths[0]);
    const auto name = paths[0].fromLastOccurrenceOf("/", false, false);
    return name + (folder != juce::File() ? " is a folder that holds no sample set or audio file."
                                          : " is not a sample set or an audio file that Brontal reads.");
}

// A hi-hat set fits rows 0 to 2 of the hat lane and a tom set rows 0 to 3 of the toms lane; other
// pairings, an Unknown type included, do not fit.
bool fitsRow(lib::DrumType type, int lane, int row)
{
    constexpr int hatRows = 3, tomRows = 4;
    return (lane == core::Lane::Hat && row < hatRows && type == lib::DrumType::HiHat) ||
           (lane == core::Lane::Toms && row < tomRows && type == lib::DrumType::Tom);
}

juce::String labelFor(const shell::FileDropPlan& plan, const qubedit::QubEditOverlay* setEditor)
{
    switch (plan.kind) {
    case FileDropKind::Nothing: break;
    // An editor that refuses drops gives an empty label, which hides the hint.
    case FileDropKind::AddToEditor: return setEditor != nullptr && setEditor->acceptsDrops() ? "DROP TO ADD TO QUB" : "";
    case FileDropKind::LoadQub:
    case FileDropKind::LoadAudio: return "DROP TO LOAD SAMPLE";
    case FileDropKind::NewQub: return "DROP " + juce::String(plan.paths.size()) + core::utf8(" FILES — NEW QUB");
    }
    return {};
}

} // namespace

std::vector<std::string> expandDroppedPaths(const juce::StringArray& paths)
{
    std::vector<std::string> files;
    for (const auto& path : paths) {
        const auto folder = folderAt(path);
        if (folder == juce::File()) {
            files.push_back(path.toStdString());
            continue;
        }

        // Goes one level deep and skips hidden files; subfolders are left out.
        auto children = folder.findChildFiles(juce::File::findFiles | juce::File::ignoreHiddenFiles, false);
        // Natural order puts "Kick 2" before "Kick 10", where plain text order would reverse them.
        // Dropped items themselves keep the order in which they came.
        std::ranges::sort(children, [](const juce::File& a, const juce::File& b) {
            return a.getFileName().compareNatural(b.getFileName()) < 0;
        });
        for (const auto& child : children)
            files.push_back(child.getFullPathName().toStdString());
    }
    return files;
}

lib::DrumType drumTypeOfPath(const std::string& path, const lib::IndexSnapshot& library)
{
    // Asks the cheapest source first: the index, then the type stated in the file's head, then a
    // guess from the path. An Unknown from one source passes the question to the next.
    if (const auto* listed = library.find(path); listed != nullptr && listed->drumType != lib::DrumType::Unknown)
        return listed->drumType;
    const auto head = fmt::readQub6Head(path);
    const auto stated = lib::parseDrumType(head ? head->mtad.drum_type.value_or("") : "");
    return stated != lib::DrumType::Unknown ? stated : lib::guessDrumTypeFromPath(path);
}

FileDrops::FileDrops(EditorContext& shared) : editor(shared)
{
    editor.shell.addChildComponent(affordance);
}

bool FileDrops::isInterestedIn(const juce::StringArray& paths)
{
    // A folder counts whatever it holds; its contents are first looked at when a plan is made.
    return std::ranges::any_of(paths, [](const juce::String& path) {
        return isSetPath(path) || fs::isAudioFileExtension(path.toStdString()) || folderAt(path) != juce::File();
    });
}

std::optional<FileDrops::RowDrop> FileDrops::rowDropAt(const juce::StringArray& paths, juce::Point<int> point)
{
    const int row = editor.dropSurface != nullptr ? editor.dropSurface->rowAt(point) : nowhere;
    // The first set among the paths speaks for the whole drag; other files are ignored over a row.
    const auto set = std::ranges::find_if(paths, isSetPath);
    if (row == nowhere || set == paths.end())
        return {};

    // Kept for the rest of the drag, since finding the type may read the file and this runs on
    // each mouse move.
    if (!draggedDrumType)
        draggedDrumType = drumTypeOfPath(set->toStdString(),
                                         editor.librarySnapshot ? editor.librarySnapshot() : lib::IndexSnapshot());
    return RowDrop{row, set->toStdString(), fitsRow(*draggedDrumType, editor.shell.laneSelection.current(), row)};
}

shell::FileDropPlan FileDrops::makePlan(const juce::StringArray& paths) const
{
    return shell::planFileDrop(expandDroppedPaths(paths),
                               editor.shell.overlayHost.overlayKind() == shell::OverlayKind::QubEditor,
                               editor.shell.laneSelection.current());
}

int FileDrops::laneAt(const shell::FileDropPlan& plan, juce::Point<int> point) const
{
    // Nothing and AddToEditor concern no lane, so none is highlighted for them.
    const bool goesIntoLane = plan.kind != FileDropKind::Nothing && plan.kind != FileDropKind::AddToEditor;
    return goesIntoLane && editor.dropSurface != nullptr ? editor.dropSurface->laneAt(point) : nowhere;
}

void FileDrops::highlight(int lane, int row)
{
    auto* surface = editor.dropSurface;
    if (surface == nullptr)
        return;
    // A lane of nowhere clears the highlight even when a row is given, which is how dragMoved
    // shows a row that does not fit.
    if (lane == nowhere)
        surface->clearDropHighlight();
    else if (row == nowhere)
        surface->highlightLane(lane);
    else
        surface->highlightRow(lane, row);
}

void FileDrops::dragMoved(const juce::StringArray& paths, juce::Point<int> point)
{
    // Under a dialog JUCE reports neither the drop nor the end of the drag, so the hint would stay for good.
    if (editor.shell.isCurrentlyBlockedByAnotherModalComponent())
        return;

    if (const auto onRow = rowDropAt(paths, point)) {
        const int lane = editor.shell.laneSelection.current();
        highlight(onRow->fits ? lane : nowhere, onRow->row);
        return affordance.setLabel(onRow->fits ? core::utf8(edit::tomqub::dropHint(onRow->row, lane == core::Lane::Hat))
                                               : "");
    }

    // Made once for each drag, because it lists the contents of dropped folders. The lane under
    // the pointer is still looked up on each move.
    if (!dragPlan)
        dragPlan = makePlan(paths);
    highlight(laneAt(*dragPlan, point), nowhere);
    affordance.setLabel(labelFor(*dragPlan, editor.shell.currentQubEditor()));
}

void FileDrops::dragEnded()
{
    dragPlan.reset();
    draggedDrumType.reset();
    affordance.setLabel({});
    highlight(nowhere, nowhere);
}

void FileDrops::drop(const juce::StringArray& paths, juce::Point<int> point)
{
    // Must come before dragEnded. It fills draggedDrumType when that is empty, so running it
    // afterwards would leave this drag's type behind for the next one.
    const auto onRow = rowDropAt(paths, point);
    dragEnded();
    if (onRow) {
        // A set that does not fit the row is dropped without effect; it does not fall through to a
        // load on the lane. A result from rowDropAt implies that dropSurface is set.
        if (onRow->fits)
            editor.dropSurface->dropOnRow(editor.shell.laneSelection.current(), onRow->row, onRow->setPath);
        return;
    }

    // Planned anew, since dragEnded has cleared the cached plan; the files, the selected lane and
    // the overlay count as they are at the drop.
    const auto plan = makePlan(paths);
    const int pointedLane = laneAt(plan, point);
    // The lane under the pointer wins over the one the plan chose.
    const int lane = pointedLane != nowhere ? pointedLane : plan.target;
    if (plan.ignored > 0)
        log::trace(FilesIgnored, {plan.ignored});
    else if (plan.paths.empty())
        log::trace(NothingDropped);
    // With the set editor open, the notice is left out.
    if (plan.kind == FileDropKind::Nothing && !paths.isEmpty() &&
        editor.shell.overlayHost.overlayKind() != shell::OverlayKind::QubEditor)
        editor.notices.showEditorNotice("Nothing to load", nothingToLoadText(paths));

    if (plan.kind == FileDropKind::AddToEditor) {
        if (auto* setEditor = editor.shell.currentQubEditor(); setEditor != nullptr && setEditor->acceptsDrops()) {
            juce::StringArray files;
            for (const auto& file : plan.paths)
                files.add(core::utf8(file));
            const auto added = setEditor->addDroppedFiles(files);
            log::trace(AddedToEditor, {added, plan.paths.size()});
        } else if (setEditor != nullptr) {
            log::trace(DropRefusedByEditor, {plan.paths.size()});
        }
    } else if (plan.kind == FileDropKind::NewQub) {
        // Lane and files are captured by value, so the import does not depend on this call's
        // locals when the gate lets it through.
        editor.laneLoading.gateLoad(lane, [this, lane, files = plan.paths] { runDropImport(files, lane); });
    } else if (plan.kind == FileDropKind::LoadQub || plan.kind == FileDropKind::LoadAudio) {
        // Reads front(), so a plan of either load kind must hold at least one path.
        log::trace(FileDropped, {lane}, plan.paths.front());
        editor.laneLoading.load({lane, plan.paths.front()});
    }
}

void FileDrops::runDropImport(const std::vector<std::string>& files, int lane)
{
    const auto lock = editor.lockState();
    // Read under the state lock and copied into the job, which then names its folder without
    // touching the loadout.
    const auto id = editor.processor.loadout().unsaved.instanceId();
    log::trace(ImportBegun, {files.size(), lane, core::utf8(id).getHexValue64()});

    // Files are read and the set is written on the pool's thread. The result goes back through
    // postIfAlive with the editor's token, as finishDropImport uses the editor.
    dropPool.addJob([=, this, alive = editor.lifetime.token()] {
        const auto folder = unsavedSubfolder(id).getFullPathName().toStdString();
        const auto build = core::buildDropQub(files, folder, lib::trim::autoTrimSettings(), lib::drumTypeOfLane(lane));
        core::postIfAlive(alive, [=, this] { finishDropImport(build, lane); });
    });
}

void FileDrops::finishDropImport(const core::DropQubBuild& build, int lane)
{
    const auto lock = editor.lockState();
    auto& loadout = editor.processor.loadout();
    // Unreadable files alone do not stop the import; a non-empty error does.
    if (build.unreadableCount > 0)
        log::trace(FilesUnreadable, {build.unreadableCount});

    if (!build.error.empty()) {
        log::trace(ImportFailed, {lane, build.sourceFiles.size(), build.unreadableCount});
        editor.notices.showEditorNotice(usermsg::importFailedMessage(build.status));
        // The retained state stays as it was after a failure. The target lane is marked as changed
        // and, outside kit input mode, the current lane too, which may be a different one.
        loadout.sets.details(lane).changed = true;
        if (!loadout.context.isKitInputMode())
            loadout.sets.details(loadout.context.currentLane).changed = true;
        return;
    }

    // With its sources in the state, a session can make the set again once the "Unsaved" folder has lost it.
    auto& record = loadout.context.retainedState.unsaved;
    record.present = true;
    record.tag = loadout.unsaved.instanceId();
    record.dropSources[lane] = build.sourceFiles;
    // The gate was passed in drop before the import began, so the finished set does not go through
    // it a second time.
    editor.laneLoading.loadPastGate({lane, build.path});
}

} // namespace bt6::ui::editor
