#pragma once

#include "ui/editor/library/FavouriteSets.h"
#include "ui/editor/library/LibraryFeeds.h"
#include "ui/editor/library/LibraryImport.h"
#include "ui/editor/library/LibraryLink.h"
#include "ui/editor/library/LibraryMatching.h"
#include "ui/editor/library/LibraryPlaces.h"
#include "ui/editor/library/LoadScout.h"

namespace bt6::ui::editor {

struct EditorContext;

/// What the editor does with the user's sample library: its seat at the shared index, the folders, the matching of
/// library sets against the lanes, the lists of the library views, favourites, automatic loads into empty lanes and
/// imports. The library views reach these through the members; the hooks tell them when to look again.
/// Message thread.
class LibraryServices {
public:
    /// Gives the index this editor's folders, which it then scans.
    explicit LibraryServices(EditorContext&);

    /// Before the views go: the workers' results find nobody to tell.
    void editorClosing();

    /// The library's steps of the editor's tick, in their order.
    void tick(bool sessionRestored, bool gestureInProgress);

    /// The index changed: the places' present flags, the browsers and the lists may follow.
    std::function<void()> onIndexChanged;
    /// Another library came in: the maps return to their first view before they are fed again.
    std::function<void()> onMapViewReset;

    LibraryLink link;
    LibraryMatching matching;
    LibraryPlaces places;
    LoadScout scout;
    LibraryImport import;
    FavouriteSets favourites;
    LibraryFeeds feeds;

private:
    void locationsApplied();
    void userLoadFinished(const UserLoad&);

    EditorContext& editor;
};

} // namespace bt6::ui::editor
