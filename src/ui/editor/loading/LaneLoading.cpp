/*
 * Brings sets into lanes and looks after the unsaved work that a load would replace. A user's load
 * passes `gateLoad`, where the gate may first have the user save, discard or cancel, then
 * `loadPastGate`, and ends in `finishUserLoad`; automatic loads, reloads and zone builds go to the
 * processor without the gate. Unsaved work is either the set editor's last snapshot or a set made
 * of dropped recordings, and `unsavedWorkOf` finds it for the prompt, the save and the check
 * before replacing. The retained state and the loaders are used under the editor's state lock.
 */
#include "ui/editor/loading/LaneLoading.h"

#include "core/Utf8.h"
#include "core/log/Log.h"
#include "library/cache/AudioFileCache.h"
#include "library/cache/KeepFiles.h"
#include "platform/PathText.h"
#include "processor/Loadout.h"
#include "state/UnsavedFolder.h"
#include "ui/editor/EditorContext.h"
#include "ui/editor/library/LaneSettingsBytes.h"
#include "ui/qubedit/logic/SaveLocations.h"

namespace bt6::ui::editor {
namespace {

using shell::unsavedload::Answer;
using shell::unsavedload::UnsavedLoadGate;

enum TraceCode : std::uint16_t {
    SnapshotForgotten = 529,
    RowLoad = 1796,
    RowNotLoadable = 1797,
    LoadEnded = 1800,
    PromptShown = 3090,
    SaveFailed = 3095,
    Saved = 3096,
};

// Time between two looks for a snapshot that is still on its way.
constexpr int snapshotWaitMs = 50;

} // namespace

LaneLoading::LaneLoading(EditorContext& shared) : editor(shared), unsavedLoadGate(gateHooks()) {}

void LaneLoading::load(UserLoad request)
{
    // The request is copied into the closure, since the gate may run it only after a prompt has
    // been answered, long after this call has returned.
    gateLoad(request.lane, [this, request] { loadPastGate(request); });
}

void LaneLoading::loadListRow(int lane, const library::QubEntry& entry)
{
    const bool notLoadable = entry.storeOnly || entry.skip;
    log::trace(RowLoad, {lane, notLoadable, entry.path.empty()}, fs::fileName(entry.path));
    if (notLoadable || entry.path.empty())
        return log::trace(RowNotLoadable);

    UserLoad request{lane, entry.path};
    // The hook is empty until the library installs it and again once the editor closes; a row then
    // loads without favourite settings.
    if (const auto favourite = lookUpFavourite ? lookUpFavourite(entry.path) : std::nullopt) {
        request.favouriteId = favourite->id;
        request.laneSettings = favourite->laneSettings;
    }
    // A favourite's settings bring their own articulation, which goes before the row's. With
    // neither, the request keeps its default.
    if (request.laneSettings)
        request.articulation = static_cast<std::uint64_t>(rememberedArticulation(*request.laneSettings));
    else if (entry.articulation && *entry.articulation >= 0)
        request.articulation = static_cast<std::uint64_t>(*entry.articulation);
    load(std::move(request));
}

void LaneLoading::gateLoad(int lane, std::function<void()> proceed)
{
    // Also for a drop whose set is still being made: nothing should be chosen for the lane meanwhile.
    juce::NullCheckedInvocation::invoke(userLoadStarted, lane);
    unsavedLoadGate.requestLoad(lane, std::move(proceed));
}

void LaneLoading::loadPastGate(const UserLoad& request)
{
    // Checked on the wide value, before the cast to int below could cut it down to one in range:
    // 4294967297 would become 1. A refused request ends here, so neither `userLoadFinished` nor
    // the request's `onLoaded` runs.
    if (request.articulation > engine::maxArticulations)
        return editor.notices.showEditorNotice("Articulation could not be selected",
                                               "This articulation is outside the supported range.");

    const auto lock = editor.lockState();
    editor.processor.loadout().loader.loadQubAsync(
        {request.lane, request.path, QubLoadOrigin::User, static_cast<int>(request.articulation), request.laneSettings},
        editor.lifetime.guard([this, request](const QubLoadOutcome& outcome) { finishUserLoad(request, outcome); }));
}

void LaneLoading::finishUserLoad(const UserLoad& request, const QubLoadOutcome& outcome)
{
    const bool failed = !outcome.error.empty();
    log::trace(LoadEnded, {request.lane, failed, static_cast<int>(outcome.errorKind), outcome.errorDetail},
               fs::fileName(request.path));
    // After a failure the user sees a notice, and the selected lane and the undo history stay as
    // they were.
    if (failed)
        return showLoadFailure(usermsg::LoadTarget::Lane, request.path, outcome);

    // The hook runs before the views are told, so that the favourites have taken in the load by
    // then. The request's own `onLoaded` comes last and finds the lane already selected.
    juce::NullCheckedInvocation::invoke(userLoadFinished, request);
    editor.tellViews(&ViewWiring::laneLoaded, request.lane);
    editor.shell.undoHost.history.noteChange();
    editor.shell.laneSelection.select(request.lane);
    juce::NullCheckedInvocation::invoke(request.onLoaded);
}

void LaneLoading::showLoadFailure(usermsg::LoadTarget target, const std::string& path, const QubLoadOutcome& outcome)
{
    editor.notices.showEditorNotice(
        usermsg::loadFailedMessage(target, fs::isAudioFileExtension(path), outcome.fileMissing, outcome.noSamples));
}

// Shows no notice on failure; `done` gets false and the caller decides what to tell the user.
void LaneLoading::reloadLane(int lane, const std::string& path, std::function<void(bool loaded)> done)
{
    const auto lock = editor.lockState();
    editor.processor.loadout().loader.reloadQubAsync(
        lane, path, editor.lifetime.guard([done = std::move(done)](const QubLoadOutcome& outcome) {
            done(outcome.error.empty());
        }));
}

// `each` runs once for every reload started here: not at all when nothing else holds the file, and
// several times when several lanes or slots do.
void LaneLoading::reloadEverywhereElse(int lane, const std::string& path, std::function<void(bool loaded)> each)
{
    using qubedit::logic::samePath;
    const auto lock = editor.lockState();
    auto& loadout = editor.processor.loadout();
    for (int other = 0; other < core::laneCount; ++other) {
        // A set that the user or the editor chose for the lane and that is still on its way stays the lane's.
        if (other != lane && samePath(loadout.sets.path(other), path) &&
            !loadout.sets.requests.isChoiceInFlight(other))
            loadout.loader.reloadQubAsync(other, path,
                                          [each](const QubLoadOutcome& outcome) { each(outcome.error.empty()); });
        // A set layered in a stack plays the file that was written over, too.
        for (int slot = 0; slot < core::stackSlotCount; ++slot)
            if (const auto& held = editor.processor.context().retainedState.stacks.lanes[other][slot];
                held.filled && samePath(held.path, path))
                loadout.stacks.reloadStackSlotAsync(other, slot, held.path,
                                                    [each](const std::string& error) { each(error.empty()); });
    }
}

void LaneLoading::loadZoneSet(int lane, int zone, const std::string& path, int band,
                              std::function<void(QubLoadOutcome, RetainedStackSlot)> done)
{
    const auto lock = editor.lockState();
    editor.processor.loadout().stacks.buildClassSlotAsync(lane, zone, path, band, editor.lifetime.guard(std::move(done)));
}

// Does not invoke `userLoadStarted`, so the scout's own loads do not count as a choice of the
// user, which would stop it from filling further lanes.
void LaneLoading::loadChosenSet(int lane, const std::string& path, int articulation,
                                std::function<void(const QubLoadOutcome&)> done)
{
    const auto lock = editor.lockState();
    editor.processor.loadout().loader.loadQubAsync({lane, path, QubLoadOrigin::Auto, articulation},
                                                   editor.lifetime.guard(std::move(done)));
}

UnsavedLoadGate::Hooks LaneLoading::gateHooks()
{
    // A snapshot that is still on its way counts as unsaved work too, though there is no copy to
    // show yet; `showUnsavedLoadPrompt` then waits for it.
    return {
        .laneHasUnsaved = [this](int lane) { return unsavedWorkOf(lane).has_value() || isBeingKept(lane); },
        .qubEditorOpen = [this] { return editor.shell.overlayHost.overlayKind() == shell::OverlayKind::QubEditor; },
        // The load may have been asked for by the very overlay that the prompt replaces.
        .showPrompt = [this](unsigned id,
                             int lane) { editor.lifetime.post([=, this] { showUnsavedLoadPrompt(id, lane); }); },
        .saveLane = [this](int lane, const std::string& name) { return saveUnsavedLane(lane, name); },
        .discardLane = [this](int lane) { discardLane(lane); },
    };
}

// Can be true while `unsavedWorkOf` still finds nothing: the lane has changes, but their snapshot
// has not reached the record.
bool LaneLoading::isBeingKept(int lane) const
{
    const auto lock = editor.lockState();
    const auto& unsaved = editor.processor.loadout().unsaved;
    return unsaved.isLaneDirty(lane) || unsaved.isSnapshotPending(lane);
}

std::optional<WorkingCopy> LaneLoading::workingCopyOf(int lane) const
{
    const auto lock = editor.lockState();
    const auto& record = editor.processor.context().retainedState.unsaved;
    // The record has room for one editor snapshot, so it speaks only for the lane it names. A path
    // outside the unsaved folder is no working copy.
    if (!record.present || record.editorLane != lane || !isUnsavedQubPath(record.editorSnapshot))
        return {};
    return WorkingCopy(record, editor.shell.viewState.getString("ui.qubedit.saveDir"));
}

std::optional<WorkingCopy> LaneLoading::droppedSetOf(int lane) const
{
    const auto lock = editor.lockState();
    const auto& record = editor.processor.context().retainedState.unsaved;
    const auto path = editor.processor.loadout().sets.path(lane);
    // The lane is checked before it indexes `dropSources`. Recorded sources alone are not enough:
    // once the lane plays a set from elsewhere, its path fails the last test and there is nothing
    // to save.
    if (!core::isLane(lane) || !record.present || record.dropSources[lane].empty() || !isUnsavedQubPath(path))
        return {};
    // A set made of dropped recordings has no file of its own yet, so saving it asks for a name.
    state::UnsavedSetRecord made;
    made.editorSnapshot = path;
    return WorkingCopy(made, editor.shell.viewState.getString("ui.qubedit.saveDir"));
}

std::optional<WorkingCopy> LaneLoading::unsavedWorkOf(int lane) const
{
    // Where a lane has both kinds, the editor's copy wins, and the question and the save are about
    // that one.
    if (auto copy = workingCopyOf(lane))
        return copy;
    return droppedSetOf(lane);
}

void LaneLoading::showUnsavedLoadPrompt(unsigned requestId, int lane)
{
    // This runs from a posted call or a timer, and by then the request may have been answered or
    // given up.
    if (!unsavedLoadGate.isPending(requestId))
        return;

    const auto copy = unsavedWorkOf(lane);
    // The set editor has just closed and its last snapshot is on its way; the question is about that one.
    if (!copy && isBeingKept(lane))
        return juce::Timer::callAfterDelay(snapshotWaitMs, editor.lifetime.guard([=, this] {
            showUnsavedLoadPrompt(requestId, lane);
        }));
    // Nothing is left to save, so the load goes on as if the user had chosen to discard.
    if (!copy)
        return takeAnswer(requestId, lane, Answer::Discard, {});

    constexpr auto kind = shell::OverlayKind::UnsavedLoad;
    auto& overlays = editor.shell.overlayHost;
    const auto facts = copy->promptFacts();
    // Holds only the request's number and the lane. `takeAnswer` looks up the work again, as it
    // may have changed while the card was up.
    const auto answer = [=, this](Answer given, const std::string& name) { takeAnswer(requestId, lane, given, name); };
    log::trace(PromptShown, {lane, facts.needsName, requestId});
    overlays.showCard(
        std::make_unique<shell::UnsavedLoadPrompt>(shell::UnsavedLoadPrompt::Hooks{
            core::utf8(facts.question), facts.needsName, core::utf8(facts.suggestedName),
            overlays.deferredFollowUp(answer), editor.lifetime.guard([answer] { answer(Answer::Cancel, {}); })}),
        kind);
}

void LaneLoading::takeAnswer(unsigned requestId, int lane, Answer given, const std::string& name)
{
    const auto pass = [=, this] { unsavedLoadGate.answer(requestId, given, name); };
    const auto copy = unsavedWorkOf(lane);
    // The extra question is only for a save under a newly given name that meets an existing file.
    // A copy that needs no name is saved without it.
    if (given == Answer::Save && copy && copy->needsName() && copy->saveTarget(name).exists())
        editor.notices.askBeforeReplacing(copy->saveTarget(name), pass);
    else
        pass();
}

bool LaneLoading::saveUnsavedLane(int lane, const std::string& name)
{
    // Work that has gone in the meantime is reported as a failed save. On failure the unsaved work
    // is left alone, so nothing is lost and the user can try again.
    const auto copy = unsavedWorkOf(lane);
    const auto target = copy ? copy->saveTarget(name).getFullPathName().toStdString() : std::string();
    const auto result = copy ? copy->save(name) : WorkingCopy::SaveResult::Failed;
    if (result != WorkingCopy::SaveResult::Saved) {
        log::trace(SaveFailed, {lane, static_cast<int>(result)});
        editor.notices.showEditorNotice(usermsg::saveFailedMessage(result == WorkingCopy::SaveResult::NoSamples));
        return false;
    }

    log::trace(Saved, {lane}, fs::fileName(target));
    core::keepfiles::write(core::AudioFileCache::folder(), target);
    // The index learns of the new file through this hook, which the library empties as the editor
    // closes.
    juce::NullCheckedInvocation::invoke(editor.rescanLibraryFile, target);
    // Only after the file has been written, because for a dropped set this deletes the unsaved
    // file it was saved from.
    discardLane(lane);
    return true;
}

void LaneLoading::discardLane(int lane)
{
    // `workingCopyOf` and `letDroppedSetGo` take the state lock again while it is held here, so
    // this relies on the lock being re-entrant.
    const auto lock = editor.lockState();
    auto& unsaved = editor.processor.loadout().unsaved;
    // Both come first, so that a snapshot still on its way does not bring back the work that is
    // being let go.
    unsaved.setLaneDirty(lane, false);
    unsaved.dropPendingSnapshots();
    const auto copy = workingCopyOf(lane);
    // Without an editor copy for the lane, what remains to let go can only be a dropped set.
    if (!copy)
        return letDroppedSetGo(lane);

    if (const auto tag = copy->ownerTag(); !tag.empty()) {
        editor.processor.loadout().unsaved.discardUnsavedQubs(lane, tag);
    } else {
        auto& record = editor.processor.context().retainedState.unsaved;
        // Traced before the record is cleared, since the path is read from it.
        log::trace(SnapshotForgotten, {}, fs::fileName(record.editorSnapshot));
        record.clearEditor();
    }
}

void LaneLoading::letDroppedSetGo(int lane)
{
    // This check keeps the deletion below to a set in the unsaved folder that was made from a
    // drop; a lane that plays a file of the library ends here.
    if (!droppedSetOf(lane))
        return;
    // Nothing else plays a set built from a drop, and with its sources gone a restore cannot build it again.
    const auto lock = editor.lockState();
    const auto path = editor.processor.loadout().sets.path(lane);
    log::trace(SnapshotForgotten, {lane}, fs::fileName(path));
    juce::File(core::utf8(path)).deleteFile();
    editor.processor.context().retainedState.unsaved.dropSources[lane].clear();
}

} // namespace bt6::ui::editor
