/*
 * Builds the file browser's pop-up menus from the pane's present state and shows them without
 * blocking. Each answer arrives later through a callback that holds a safe pointer to the pane, so
 * it is dropped if the pane has been deleted meanwhile. The context menu is built a second time
 * when its answer is run, and that second menu decides whether the command may go ahead. Item ids
 * start at 1 throughout, because JUCE reports 0 for a menu dismissed without a choice.
 */
#include "ui/library/browse/BrowserMenus.h"

#include "core/Utf8.h"
#include "platform/PathText.h"
#include "ui/library/browse/DeletePrompt.h"
#include "ui/library/browse/FileBrowserPane.h"
#include "ui/library/browse/PaneLayout.h"
#include "ui/widgets/services/EditorRoot.h"

namespace bt6::ui::library::browse {
namespace {

enum MenuItem { previewItem = 1, deleteItem, editItem, favouritesItem, shareFileItem, shareFolderItem };

using PanePointer = juce::Component::SafePointer<FileBrowserPane>;

} // namespace

// Without the counting hook the answer is 0, so the menu then offers to add the files.
std::size_t BrowserMenus::favouriteCount(const std::vector<juce::File>& files) const
{
    if (pane.favoritesMode)
        return files.size();
    return pane.countFavorites ? static_cast<std::size_t>(pane.countFavorites(files)) : 0;
}

juce::PopupMenu BrowserMenus::buildContextMenu() const
{
    juce::PopupMenu menu;
    const auto files = pane.selectedFiles();
    if (!files.empty()) {
        const auto& selected = pane.selection();
        // One missing row in the selection disables preview, deletion and editing and removes
        // sharing, but the favourites item does not depend on it.
        const bool anyMissing = std::ranges::any_of(
            pane.rows(), [&](const Entry& row) { return row.missing && selected.contains(row.path); });
        const bool one = files.size() == 1;
        const bool oneQub = one && fs::lowerExtension(files.front().getFileName().toStdString()) == "qub";
        // Adding wins while at least one file is not a favourite: with 2 of 3 the item reads "Add
        // to favorites", with 3 of 3 "Remove from favorites".
        const bool adds = favouriteCount(files) < files.size();

        menu.addItem(previewItem, "Preview", one && !anyMissing && pane.onPreview != nullptr);
        menu.addItem(deleteItem, "Delete...", !anyMissing);
        // Edit and share are left out altogether when the pane has no hook for them, whereas
        // preview stays visible but disabled.
        if (pane.onEditQub)
            menu.addItem(editItem, "Edit QUB", oneQub && !anyMissing);
        menu.addItem(favouritesItem, adds ? "Add to favorites" : "Remove from favorites",
                     adds ? pane.onAddFavorites != nullptr : pane.onRemoveFavorites != nullptr);
        if (oneQub && !anyMissing && pane.onShareFile)
            menu.addItem(shareFileItem, core::utf8("Share to Community…"));
    } else if (pane.selectedFolder() != juce::File() && pane.onShareFolder) {
        menu.addItem(shareFolderItem, core::utf8("Share folder to Community…"));
    }
    return menu;
}

void BrowserMenus::showContextMenu(juce::Point<int> screenPoint)
{
    auto menu = buildContextMenu();
    // Happens when nothing is selected, or only a folder that cannot be shared.
    if (menu.getNumItems() == 0)
        return;
    menu.showMenuAsync(edit::menuOptionsFor(pane).withTargetScreenArea({screenPoint.x, screenPoint.y, 1, 1}),
                       [self = PanePointer(&pane)](int id) {
                           if (self != nullptr)
                               self->runContextCommand(id);
                       });
}

void BrowserMenus::runContextCommand(int id)
{
    // Read afresh, since the selection may have changed while the menu was open.
    const auto files = pane.selectedFiles();
    // The iterator only refers to the menu, so the menu must outlive it.
    const auto menu = buildContextMenu();
    // This check also guards the switch below: an item is enabled only if its hook is set and the
    // selection suits it, so `files.front()` and the share, preview and edit hooks can be used
    // there without another test. A dismissal, id 0, matches no item and ends here.
    bool offered = false;
    for (juce::PopupMenu::MenuItemIterator items(menu); items.next();)
        offered = offered || (items.getItem().itemID == id && items.getItem().isEnabled);
    if (!offered)
        return;
    switch (id) {
    case shareFolderItem: pane.onShareFolder(pane.selectedFolder()); break;
    case shareFileItem: pane.onShareFile(files.front()); break;
    case previewItem: pane.onPreview(files.front()); break;
    case editItem: pane.onEditQub(files.front()); break;
    case favouritesItem:
        // The same test that chose the item's text, so the action agrees with the rebuilt menu.
        if (favouriteCount(files) < files.size()) {
            if (pane.onAddFavorites)
                pane.onAddFavorites(files);
        } else if (pane.onRemoveFavorites) {
            pane.onRemoveFavorites(files);
        }
        break;
    case deleteItem:
        // The prompt answers only while the pane exists.
        confirmDelete(pane, files,
                      [&target = pane](const std::vector<juce::File>& confirmed) { target.trashFiles(confirmed); });
        break;
    default: break;
    }
}

void BrowserMenus::showSortMenu(juce::Rectangle<int> pill)
{
    juce::PopupMenu menu;
    // The order must follow the values of the sort key, because the tick compares the key's number
    // with the index. The ids are the index plus 1, so the pane's two direction ids must stay
    // clear of 1 to 5.
    const char* names[] = {"Name", "Date Modified", "Date Added", "Size", "Type"};
    for (int k = 0; k < 5; ++k)
        menu.addItem(k + 1, names[k], true, static_cast<int>(pane.sortKey()) == k);
    menu.addSeparator();
    menu.addItem(FileBrowserPane::sortAscendingItem, "Ascending", true, pane.sortAscending());
    menu.addItem(FileBrowserPane::sortDescendingItem, "Descending", true, !pane.sortAscending());
    menu.showMenuAsync(edit::menuOptionsFor(pane).withTargetScreenArea(pane.localAreaToGlobal(pill)),
                       [self = PanePointer(&pane)](int item) {
                           if (self != nullptr)
                               self->sortMenuResult(item);
                       });
}

void BrowserMenus::showPlacesMenu()
{
    juce::PopupMenu menu;
    const auto& places = pane.places();
    for (std::size_t i = 0; i < places.size(); ++i) {
        const auto& place = places[i];
        // The id is the place's index plus 1, and headers use up an index too. With a header first
        // and two places after it, the places get ids 2 and 3, which still lead back to indices 1
        // and 2.
        const int id = static_cast<int>(i) + 1;
        // An ordinary place is disabled when its path is empty or is not a directory now, as with
        // a drive that is not mounted.
        if (place.isHeader)
            menu.addSectionHeader(place.label);
        else if (place.isFavorites)
            menu.addItem(id, place.label, true, pane.favoritesMode);
        else
            menu.addItem(id, place.label, place.path.isNotEmpty() && juce::File(place.path).isDirectory(), false);
    }
    menu.showMenuAsync(edit::menuOptionsFor(pane).withTargetScreenArea(pane.localAreaToGlobal(navButtonBounds(3))),
                       [self = PanePointer(&pane)](int id) {
                           if (self != nullptr)
                               self->placesMenuResult(id);
                       });
}

void BrowserMenus::showHiddenCrumbs(const CrumbBox& collapsed)
{
    juce::PopupMenu menu;
    // Runs backwards, so the last hidden folder is on top. Three folders give ids 3, 2, 1 from the
    // top, and id 2 stands for `hidden[1]`.
    for (int k = static_cast<int>(collapsed.hidden.size()); k >= 1; --k)
        menu.addItem(k, core::utf8(collapsed.hidden[static_cast<std::size_t>(k - 1)].first));
    // The callback keeps its own copy of the folders, since the crumbs may be laid out again
    // before the menu is answered.
    menu.showMenuAsync(edit::menuOptionsFor(pane).withTargetScreenArea(pane.localAreaToGlobal(collapsed.bounds)),
                       [self = PanePointer(&pane), hidden = collapsed.hidden](int k) {
                           if (self != nullptr && k >= 1 && k <= static_cast<int>(hidden.size()))
                               self->navigateTo(core::utf8(hidden[static_cast<std::size_t>(k - 1)].second), true);
                       });
}

} // namespace bt6::ui::library::browse
