#include "ui/editor/library/LibraryServices.h"

#include "ui/editor/EditorContext.h"

namespace bt6::ui::editor {

LibraryServices::LibraryServices(EditorContext& shared)
    : link(shared.processor), matching(shared.processor, link), places(shared, link, [this] { locationsApplied(); }),
      scout(shared, link, matching), import(shared, link), favourites(shared, link),
      editor(shared)
{
    places.fillSettingsHooks(shared.shell);
    shared.laneLoading.userLoadStarted = [this](int lane) { scout.userLoadStarted(lane); };
    link.client().setOnChange([this](const lib::IndexSnapshot&) { juce::NullCheckedInvocation::invoke(onIndexChanged); });
    places.start();
}

void LibraryServices::editorClosing()
{
    link.client().setOnChange({});
    editor.laneLoading.userLoadStarted = {};
    editor.laneLoading.userLoadFinished = {};
    favourites.saveIfChanged();
}

void LibraryServices::locationsApplied()
{
    matching.resetAll();
    scout.dropCandidates();
    juce::NullCheckedInvocation::invoke(onListsChanged);
}

void LibraryServices::tick(bool sessionRestored, bool gestureInProgress)
{
    favourites.syncFavouriteLaneSettings();
    if (sessionRestored) {
        matching.forgetLaneKeys();
        scout.rearm();
    }
    const LibraryMatching::Inputs inputs{editor.shell.laneSelection.current(), gestureInProgress};
    if (matching.syncLanes(inputs, juce::Time::getMillisecondCounter()))
        juce::NullCheckedInvocation::invoke(onListsChanged);
    scout.scoutAutoLoad();
    bool resetView = false;
    if (matching.syncLibraryFocus(inputs, resetView))
        juce::NullCheckedInvocation::invoke(onFocusChanged, resetView);
}

} // namespace bt6::ui::editor
