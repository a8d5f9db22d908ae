#pragma once

#include "ui/editor/library/FavouriteSets.h"
#include "ui/editor/library/LibraryImport.h"
#include "ui/editor/library/LibraryLink.h"
#include "ui/editor/library/LibraryMatching.h"
#include "ui/editor/library/LibraryPlaces.h"
#include "ui/editor/library/LoadScout.h"

namespace bt6::ui::editor {

struct EditorContext;

/// What the editor does with the user's sample library: its seat at the shared index, the folders, the matching of
/// library sets against the lanes, the automatic loads into empty lanes and imports. The library views reach these
/// through the calls below. Message thread.
class LibraryServices {
public:
    /// Gives the index this editor's folders, which it then scans.
    explicit LibraryServices(EditorContext&);

    /// Stops the workers; called before the views go.
    void editorClosing();

    /// The library's steps of the editor's tick, in their order: the lane sync before the scout, the focus after it.
    void tick(bool sessionRestored, bool gestureInProgress);

    /// Four times a second and whenever the index changed; the lists are to be built again.
    std::function<void()> onListsChanged;
    /// The map panes are to follow the focus; with `resetView` they return to their first view.
    std::function<void(bool resetView)> onFocusChanged;
    /// The index has changed.
    std::function<void()> onIndexChanged;

    LibraryLink link;
    LibraryMatching matching;
    LibraryPlaces places;
    LoadScout scout;
    LibraryImport import;
    FavouriteSets favourites;

private:
    void locationsApplied();

    EditorContext& editor;
};

} // namespace bt6::ui::editor
