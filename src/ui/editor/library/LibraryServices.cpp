/*
 * Joins the parts of the library to the editor's hooks and runs them in a fixed order on each
 * tick. The constructor installs the callbacks and then starts the folders; `editorClosing`
 * empties the hooks again and saves the favourites. A tick goes from matching to automatic loads
 * to lists and panes, so each step works on what the step before it settled. New folders and
 * finished user loads arrive outside that order and rebuild the lists through the same feeds.
 */
#include "ui/editor/library/LibraryServices.h"

#include "ui/editor/EditorContext.h"

namespace bt6::ui::editor {

LibraryServices::LibraryServices(EditorContext& shared)
    : link(shared.processor), matching(shared.processor, link), places(shared, link, [this] { locationsApplied(); }),
      scout(shared, link, matching), import(shared, link), favourites(shared, link),
      feeds(shared, link, matching, favourites), editor(shared)
{
    places.fillSettingsHooks(shared.shell);
    shared.laneLoading.userLoadStarted = [this](int lane) { scout.userLoadStarted(lane); };
    shared.laneLoading.userLoadFinished = [this](const UserLoad& load) { userLoadFinished(load); };
    shared.rescanLibraryFile = [this](const std::string& path) { link.client().requestRescan(path); };
    shared.laneLoading.lookUpFavourite = [this](const std::string& path) { return favourites.lookUp(path); };
    // An automatic load into a lane other than the selected one leaves the feeds as they are.
    scout.onLoaded = [this](int lane) {
        if (lane == editor.shell.laneSelection.current())
            feeds.syncLibraryToLane(feeds.lanePath(lane));
    };
    favourites.onChanged = [this] {
        feeds.rebuildLists();
        feeds.refreshLibraryPanes();
    };
    link.client().setOnChange(
        [this](const lib::IndexSnapshot&) { juce::NullCheckedInvocation::invoke(onIndexChanged); });
    // Comes after the hooks and callbacks, so that whatever the first folders set off finds them
    // in place.
    places.start();
}

void LibraryServices::editorClosing()
{
    // The callbacks emptied here hold `this`, while the context that most of them sit in belongs
    // to the editor.
    link.client().setOnChange({});
    editor.laneLoading.userLoadStarted = {};
    editor.laneLoading.userLoadFinished = {};
    editor.rescanLibraryFile = {};
    editor.laneLoading.lookUpFavourite = {};
    feeds.setModels({});
    favourites.saveIfChanged();
}

void LibraryServices::locationsApplied()
{
    // Rankings and candidates go first, since lists rebuilt before that would still draw on the
    // old folders.
    matching.resetAll();
    scout.dropCandidates();
    feeds.forgetLoadedPath();
    feeds.rebuildLists();
    // The browsers' places follow, as after a scan.
    juce::NullCheckedInvocation::invoke(onIndexChanged);
}

void LibraryServices::userLoadFinished(const UserLoad& load)
{
    favourites.userLoadFinished(load);
    // The path is copied because `load` is only a reference, which the posted call may outlast.
    editor.lifetime.post([this, path = load.path] {
        feeds.rebuildLists();
        feeds.syncLibraryToLane(path);
    });
}

void LibraryServices::tick(bool sessionRestored, bool gestureInProgress)
{
    favourites.syncFavouriteLaneSettings();
    // Done before matching and scouting, so that both start afresh on the restored lanes within
    // this same tick.
    if (sessionRestored) {
        matching.forgetLaneKeys();
        scout.rearm();
    }
    const LibraryMatching::Inputs inputs{editor.shell.laneSelection.current(), gestureInProgress};
    if (matching.syncLanes(inputs, juce::Time::getMillisecondCounter()))
        feeds.rebuildLists();
    scout.scoutAutoLoad();
    feeds.syncLibraryToLane({});
    feeds.primeOnce(inputs.paneLane);
    bool resetView = false;
    if (matching.syncLibraryFocus(inputs, resetView)) {
        // The views are reset before the refresh below feeds them.
        if (resetView)
            juce::NullCheckedInvocation::invoke(onMapViewReset);
        feeds.refreshLibraryPanes();
    }
}

} // namespace bt6::ui::editor
