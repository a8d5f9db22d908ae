#pragma once

#include "ui/library/browse/Crumbs.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace bt6::ui::library {
class FileBrowserPane;
}

namespace bt6::ui::library::browse {

/// The file browser's pop-up menus and what their items do: the rows' context menu with its deletion, the sort menu,
/// the places menu of the compact layout, and the folders collapsed into one breadcrumb. It reads the pane through
/// its public face and acts through the pane's own operations and hooks. Message thread.
class BrowserMenus {
public:
    explicit BrowserMenus(FileBrowserPane& pane) noexcept : pane(pane) {}

    /// The context menu for the selected rows: for files, for one folder when it can be shared, else empty.
    juce::PopupMenu buildContextMenu() const;

    /// Runs an item of the context menu, but only when the menu offers it enabled for the selection as it is now.
    void runContextCommand(int id);

    void showContextMenu(juce::Point<int> screenPoint);
    void showSortMenu(juce::Rectangle<int> pill);
    void showPlacesMenu();
    void showHiddenCrumbs(const CrumbBox& collapsed);

private:
    /// How many of the files are favourites; all of them in favourites mode.
    std::size_t favouriteCount(const std::vector<juce::File>&) const;

    FileBrowserPane& pane;
};

} // namespace bt6::ui::library::browse
