/*
 * Runs one pane of the file browser, where navigation, listing, search, selection, scrolling and
 * painting meet. What two twin panes have in common lives in `shared`; the rows in `listed` and
 * the scroll position are worked out from it. A change edits the shared state, lists or sorts
 * again if the rows are affected, clamps the scroll position, calls syncTwin and repaints.
 * syncTwin comes after the edits because it copies the state as it stands, and it also reports the
 * selected file to the owner. Mouse and key events go straight to `input`.
 */
#include "ui/library/browse/FileBrowserPane.h"

#include "core/Clock.h"
#include "core/Utf8.h"
#include "platform/PathText.h"
#include "platform/Trash.h"
#include "ui/library/browse/BrowserPainter.h"
#include "ui/library/browse/DeletePrompt.h"
#include "ui/library/browse/PaneLayout.h"
#include "ui/library/model/LibraryViewModel.h"
#include "ui/widgets/displays/B6HoverName.h"

namespace bt6::ui::library {
namespace {

using browse::Entry;
using browse::SortKey;
using Gesture = logic::ListPreviewGesture;

// After the last scroll the bar stays for 900 ms. The timer repaints every 120 ms, so the bar goes
// at the first tick after that, at about 960 ms.
constexpr int scrollBarFadePeriodMs = 120;
constexpr double scrollBarShowMs = 900.0;

juce::File fileOf(const std::string& path)
{
    // An empty path becomes an empty File, which is how onSelectionChanged learns that no file is
    // selected.
    return path.empty() ? juce::File() : juce::File(core::utf8(path));
}

/// The dates start with the newest; the rest with the smallest.
bool startsAscending(SortKey key)
{
    return key != SortKey::modified && key != SortKey::added;
}

} // namespace

FileBrowserPane::FileBrowserPane()
    : trashFolder(platform::userTrashFolder()), userPlaces(browse::UserPlaces::fromSystem())
{
    setName("File browser");
    setTitle("File browser");
    setWantsKeyboardFocus(true);
    // Sets only the starting folder; its rows are read by the first navigateTo or rescan.
    shared.folder = core::utf8(userPlaces.home);
    placeList = browse::buildPlaces(shared.libraryFolders, userPlaces);
}

FileBrowserPane::~FileBrowserPane()
{
    stopTimer();
    // The pacer's tick captures this pane, so it must stop before the pane goes; the walk is let
    // go after that.
    walkPacer.stop();
    shared.listing.walk.reset();
}

// --- Library folders, tags --------------------------------------------------------------------------------------------

void FileBrowserPane::setLibraryFolders(std::vector<LibraryFolderEntry> entries)
{
    shared.libraryFolders = std::move(entries);
    // The first entry serves as the single library folder, and an empty list clears it.
    shared.libraryFolder = shared.libraryFolders.empty() ? juce::String() : shared.libraryFolders.front().path;
    placeList = browse::buildPlaces(shared.libraryFolders, userPlaces);
    repaint();
    // The twin is updated field by field. syncTwin would also hand over folder, selection and
    // scroll position, and calling the twin's own setLibraryFolders would come back here without
    // end.
    if (auto* other = twin.getComponent(); other != nullptr && other != this) {
        other->shared.libraryFolders = shared.libraryFolders;
        other->shared.libraryFolder = shared.libraryFolder;
        other->placeList = browse::buildPlaces(other->shared.libraryFolders, other->userPlaces);
        other->repaint();
    }
}

void FileBrowserPane::setLibraryFolder(const juce::String& path)
{
    if (path.isEmpty()) {
        setLibraryFolders({});
        return;
    }
    const auto label = path.fromLastOccurrenceOf("/", false, false);
    // A path that ends in a slash, such as "/", leaves nothing after the last one, so the whole
    // path becomes the label.
    setLibraryFolders({{label.isEmpty() ? path : label, path, true}});
}

void FileBrowserPane::enableImport()
{
    importEnabled = true;
    repaint();
}

bool FileBrowserPane::setUpdatePaths(std::map<std::string, browse::UpdateTag> tags)
{
    // Equal tags cause no repaint, and the answer tells the caller whether anything changed.
    if (tags == updatePaths)
        return false;
    updatePaths = std::move(tags);
    repaint();
    return true;
}

std::optional<browse::UpdateTag> FileBrowserPane::updateTagFor(const Entry& entry) const
{
    if (entry.kind != browse::EntryKind::qub)
        return std::nullopt;
    // The path is looked up as listed first and in its absolute form only after a miss. A tag with
    // an empty text counts as none.
    auto found = updatePaths.find(entry.path);
    if (found == updatePaths.end())
        found = updatePaths.find(fs::absolutePath(entry.path));
    if (found == updatePaths.end() || found->second.text.isEmpty())
        return std::nullopt;
    return found->second;
}

void FileBrowserPane::refreshMatches(LibraryViewModel& model)
{
    matches.refresh(model);
}

std::optional<int> FileBrowserPane::matchScoreFor(const std::string& path) const
{
    return matches.scoreFor(path);
}

// --- Navigation -------------------------------------------------------------------------------------------------------

void FileBrowserPane::navigateTo(const juce::String& path, bool recordHistory)
{
    // Noted before stopWalk ends the search, so that the last lines still know to call
    // onQueryCleared.
    const bool searching = shared.listing.searching();
    if (searching)
        stopWalk();
    shared.revealPath.clear();

    juce::File target = path.isNotEmpty() ? juce::File(path) : juce::File();
    // An empty path, a file or a folder that has gone leads to the home folder, and without a home
    // to an empty folder.
    if (path.isEmpty() || !target.isDirectory())
        target = userPlaces.home.empty() ? juce::File() : juce::File(core::utf8(userPlaces.home));
    shared.folder = target == juce::File() ? juce::String() : target.getFullPathName();
    // goBack and goForward pass false: they already move within the history, and recording the
    // step would add a visit to it.
    if (recordHistory)
        shared.folders.visit(shared.folder.toStdString());

    relist();
    // Cleared after relist, which restores the selection by path; the new folder starts at the top
    // with nothing selected.
    shared.selected.clear();
    shared.storedOffset = 0;
    clampScroll();
    // The twin is brought into line before onFolderChanged runs, so the owner finds both panes
    // showing the same folder.
    syncTwin(true);

    if (onFolderChanged)
        onFolderChanged(shared.folder);
    repaint();
    if (searching && onQueryCleared)
        onQueryCleared();
}

// Reads the current folder again but, unlike navigateTo, keeps the scroll offset and lets relist
// carry the selection over.
void FileBrowserPane::rescan()
{
    relist();
    afterListChange(true);
}

void FileBrowserPane::afterListChange(bool copyRows)
{
    // The order counts: the offset is clamped to the new number of rows, then a pending reveal may
    // scroll to a row that has only now appeared, and only then does the twin copy the result.
    clampScroll();
    revealPending();
    syncTwin(copyRows);
    repaint();
}

void FileBrowserPane::selectFile(const juce::String& path)
{
    // Holds back announcements, since navigateTo clears the selection and syncTwin would report
    // that no file is selected just before the new one is. The old value is put back later, so a
    // nested call does not lift the hold of an outer one.
    const bool wasSuppressed = std::exchange(announceSuppressed, true);
    const juce::File file(path);
    const auto parent = file.getParentDirectory().getFullPathName();
    // Favourites and search results are not tied to one folder, so the file is looked for in the
    // rows as they are.
    if (!favoritesMode && !shared.listing.searching() && !parent.equalsIgnoreCase(shared.folder))
        navigateTo(parent, true);

    const auto key = file.getFullPathName().toStdString();
    if (const int index = browse::indexOfPath(listed, key); index >= 0)
        shared.selected.selectOnly(listed, index);
    // Set after navigateTo, which clears revealPath. The counter makes it a new request even for
    // the same path, and each twin compares it with its own revealDone.
    shared.revealPath = key;
    ++shared.revealRequest;
    revealPending();

    syncTwin(false);
    // With the hold back at its earlier value, the final selection is announced once.
    announceSuppressed = wasSuppressed;
    notifySelectedFile();
    repaint();
}

void FileBrowserPane::goUp()
{
    if (favoritesMode)
        return;
    auto path = shared.folder.toStdString();
    // Without this, "/a/b/" would go up to "/a/b" instead of "/a".
    if (path.size() > 1 && path.back() == '/')
        path.pop_back();
    const auto slash = path.rfind('/');
    // The parent of "/a" is "/". At "/" the parent equals the folder, so nothing is opened and the
    // history does not grow.
    const auto parent = slash == std::string::npos || slash == 0 ? std::string("/") : path.substr(0, slash);
    if (core::utf8(parent) != shared.folder)
        navigateTo(core::utf8(parent), true);
}

void FileBrowserPane::goBack()
{
    // In favourites mode back returns to the folder view and leaves the history where it is.
    if (favoritesMode) {
        leaveFavoritesMode();
        return;
    }
    if (const auto previous = shared.folders.back())
        navigateTo(core::utf8(*previous), false);
}

void FileBrowserPane::goForward()
{
    if (favoritesMode)
        return;
    if (const auto next = shared.folders.forward())
        navigateTo(core::utf8(*next), false);
}

void FileBrowserPane::leaveFavoritesMode()
{
    // With this callback set, the owner decides on the mode and the flag is not touched here; the
    // rest is for a pane without such an owner.
    if (onFavoritesModeRequested) {
        onFavoritesModeRequested(false);
        return;
    }
    favoritesMode = false;
    // A query typed in favourites mode started no walk, as setQuery skips it there, but searching
    // a folder needs one.
    if (shared.listing.searching() && !shared.listing.walk)
        startWalk();
    rescan();
}

void FileBrowserPane::requestFavoritesMode()
{
    if (onFavoritesModeRequested) {
        onFavoritesModeRequested(true);
        return;
    }
    if (!favoritesMode) {
        favoritesMode = true;
        rescan();
    }
}

void FileBrowserPane::openPlace(const juce::String& path)
{
    // Must come first, because navigateTo lists by the current mode and would otherwise show the
    // favourites again.
    if (favoritesMode)
        leaveFavoritesMode();
    navigateTo(path, true);
}

void FileBrowserPane::placesMenuResult(int id)
{
    // Menu ids are the place index plus one, since JUCE reports 0 when a menu is dismissed.
    if (id < 1 || id > static_cast<int>(placeList.size()))
        return;
    // A copy, because openPlace can run an owner callback that replaces placeList while the path
    // is still in use.
    const auto place = placeList[static_cast<std::size_t>(id - 1)];
    if (place.isHeader)
        return;
    if (place.isFavorites)
        requestFavoritesMode();
    else
        openPlace(place.path);
}

// --- Listing ----------------------------------------------------------------------------------------------------------

void FileBrowserPane::relist()
{
    // Taken before `listed` is replaced: the indices mean something only for the old rows, while
    // the paths can be found again in the new ones.
    const auto focusPath = browse::pathAt(listed, shared.selected.focusIndex);
    const auto anchorPath = browse::pathAt(listed, shared.selected.anchorIndex);
    widgets::hideHoverNameFor(*this);
    listed = shared.listing.list(shared.folder, favoritesMode, listFavorites);
    shared.selected.restore(listed, focusPath, anchorPath);
}

void FileBrowserPane::sortBy(SortKey key, bool ascendingOrder)
{
    const auto focusPath = browse::pathAt(listed, shared.selected.focusIndex);
    const auto anchorPath = browse::pathAt(listed, shared.selected.anchorIndex);
    shared.listing.sortKey = key;
    shared.listing.ascending = ascendingOrder;
    // Only reorders the rows at hand, without listing again. The rows still move, so focus and
    // anchor are carried over by path here too.
    shared.listing.sort(listed);
    shared.selected.restore(listed, focusPath, anchorPath);
    clampScroll();
    syncTwin(true);
    repaint();
}

void FileBrowserPane::sortMenuResult(int item)
{
    // Items 1 to 5 are the sort keys plus one, so item 2 is `modified`. Choosing the current key
    // turns the direction round; another key starts in its own usual direction.
    if (item >= 1 && item <= 5) {
        const auto key = static_cast<SortKey>(item - 1);
        sortBy(key, key == shared.listing.sortKey ? !shared.listing.ascending : startsAscending(key));
    } else if (item == sortAscendingItem || item == sortDescendingItem) {
        sortBy(shared.listing.sortKey, item == sortAscendingItem);
    }
}

void FileBrowserPane::headerClick(int listX)
{
    // The cells are laid out from x = 0 over the list's width, so listX must be relative to the
    // list. A click outside the three tested cells sorts by name.
    const auto cells = browse::headerCells(0, browse::paneZones(getWidth(), getHeight(), compact).list.getWidth());
    const auto within = [&](juce::Rectangle<int> cell) { return listX >= cell.getX() && listX < cell.getRight(); };
    SortKey key = SortKey::name;
    if (within(cells.size))
        key = SortKey::size;
    else if (within(cells.modified))
        key = SortKey::modified;
    else if (within(cells.fourth)) {
        // When the fourth column is the match column, it does not sort.
        if (matchColumn)
            return;
        key = SortKey::type;
    }
    // `added` has no header cell, so `modified` is the only key here that starts with the newest.
    sortBy(key, key == shared.listing.sortKey ? !shared.listing.ascending : key != SortKey::modified);
}

// --- Search -----------------------------------------------------------------------------------------------------------

void FileBrowserPane::setQuery(const juce::String& text)
{
    const auto query = text.toStdString();
    if (query == shared.listing.searchText)
        return;
    if (query.empty()) {
        clearQuery();
        return;
    }
    if (!shared.listing.searching()) {
        // Saved only as a search begins. Saving at each keystroke would replace the browse state
        // with that of the search results.
        shared.listing.savedBrowse = browse::SavedBrowseState{
            shared.folder.toStdString(), shared.storedOffset, shared.selected.paths,
            browse::pathAt(listed, shared.selected.focusIndex), browse::pathAt(listed, shared.selected.anchorIndex)};
        if (!favoritesMode)
            startWalk();
    }
    shared.listing.searchText = query;
    shared.storedOffset = 0;
    relist();
    clampScroll();
    syncTwin(true);
    repaint();
}

void FileBrowserPane::clearQuery()
{
    // Copied first, because stopWalk ends the search that this state belongs to.
    const auto saved = shared.listing.savedBrowse;
    stopWalk();
    relist();
    // Applies only if the pane is still in the folder where the search began. relist has to run
    // before, because restore looks up focus and anchor in the rows of that folder.
    if (saved && !saved->folder.empty() && saved->folder == shared.folder.toStdString()) {
        shared.selected.paths = saved->selectedPaths;
        shared.selected.restore(listed, saved->focusPath, saved->anchorPath);
        shared.storedOffset = saved->scrollOffset;
    }
    clampScroll();
    syncTwin(true);
    repaint();
}

void FileBrowserPane::stopWalk()
{
    // The pacer stops first, so that no tick arrives for a search that has ended.
    walkPacer.stop();
    shared.listing.endSearch();
}

void FileBrowserPane::startWalk()
{
    shared.listing.startWalk(shared.folder.toStdString());
    walkPacer.onTick = [this] { walkTick(); };
    walkPacer.start(shared.listing.walk);
    // Takes a first step at once instead of waiting for the first tick.
    walkTick();
}

void FileBrowserPane::walkTick()
{
    const bool shown = shared.listing.searching() && !favoritesMode;
    // step says whether the rows need a refresh; if not, the tick ends without listing again.
    if (!walkPacer.step(shared.listing.walk, shown, shared.listing.walkShownCount))
        return;
    relist();
    afterListChange(true);
}

// --- Selection and twins ----------------------------------------------------------------------------------------------

bool FileBrowserPane::revealPending()
{
    // A request stays open until the pane is visible and has a size, since scrolling to a row
    // needs the list's height. visibilityChanged, resized, paint and each list change try again.
    if (shared.revealRequest == revealDone || shared.revealPath.empty() || !isVisible() || getWidth() <= 0 ||
        visibleListHeight() <= 0)
        return false;
    const int index = browse::indexOfPath(listed, shared.revealPath);
    // The row may still come, for instance from a search in progress, so the request is not marked
    // as done.
    if (index < 0)
        return false;
    shared.selected.selectOnly(listed, index);
    listScroll.ensureVisible(index, static_cast<int>(listed.size()), visibleListHeight());
    // Marked as done, or each later paint would pull the list back to this row while the user
    // scrolls.
    revealDone = shared.revealRequest;
    storeScrollOffset();
    return true;
}

std::string FileBrowserPane::selectedFilePath() const
{
    const int focus = shared.selected.focusIndex;
    if (focus < 0 || focus >= static_cast<int>(listed.size()))
        return {};
    const auto& row = listed[static_cast<std::size_t>(focus)];
    // The focus can rest on a row that is not selected, so being selected is tested as well.
    // Folders give an empty path.
    return !row.isFolder() && shared.selected.contains(row.path) ? row.path : std::string();
}

void FileBrowserPane::notifySelectedFile()
{
    if (announceSuppressed)
        return;
    const auto path = selectedFilePath();
    if (path == announcedSelection)
        return;
    // Stored before the callback, so that a call coming back in here finds the selection already
    // announced.
    announcedSelection = path;
    if (onSelectionChanged)
        onSelectionChanged(fileOf(path));
}

void FileBrowserPane::setTwin(FileBrowserPane* other)
{
    twin = other;
    // Links both ends, so that a change in either pane reaches the other.
    if (other != nullptr && other != this)
        other->twin = this;
}

void FileBrowserPane::syncTwin(bool copyRows)
{
    notifySelectedFile();
    auto* other = twin.getComponent();
    if (other == nullptr)
        return;
    // Compared before the assignment below, which makes the two lists equal.
    const bool placesStale = other->shared.libraryFolders != shared.libraryFolders;
    other->shared = shared;
    other->favoritesMode = favoritesMode;
    // Rows are copied only when they changed; for a new selection or offset the twin keeps its
    // own.
    if (copyRows && other != this)
        other->listed = listed;
    other->adoptTwinState(selectedFilePath(), placesStale);
}

void FileBrowserPane::adoptTwinState(std::string twinSelection, bool placesStale)
{
    // Taking over the announced path keeps the twin from reporting the same file again. Nothing in
    // here calls syncTwin, or the two panes would update each other without end. The twin clamps
    // for itself, as its height and header can differ.
    announcedSelection = std::move(twinSelection);
    clampScroll();
    revealPending();
    input.forgetHoveredRow();
    if (placesStale)
        placeList = browse::buildPlaces(shared.libraryFolders, userPlaces);
    repaint();
}

void FileBrowserPane::stepFocus(int delta, bool extend)
{
    const int count = static_cast<int>(listed.size());
    if (count == 0)
        return;
    // A step by the user overrides a reveal that is still waiting.
    shared.revealPath.clear();
    const int before = shared.selected.focusIndex;
    // Without a focus the step goes to the first row; otherwise it stops at the ends, so focus 4
    // with delta 10 among 8 rows gives 7.
    const int target = std::clamp(before < 0 ? 0 : before + delta, 0, count - 1);
    shared.selected.selectWithModifiers(listed, target, extend, false);
    listScroll.ensureVisible(target, count, visibleListHeight());
    storeScrollOffset();
    syncTwin(false);
    repaint();
    // Only a single selected file is activated; a folder would be opened by merely passing over
    // it. At the end of the list the target equals the old focus, and the gesture is None instead
    // of Step.
    if (!extend && shared.selected.paths.size() == 1 && !listed[static_cast<std::size_t>(target)].isFolder())
        activate(target, target == before ? Gesture::None : Gesture::Step);
}

void FileBrowserPane::activate(int index, Gesture gesture)
{
    input.forgetPendingClick();
    dragStarter.finish();
    if (index < 0 || index >= static_cast<int>(listed.size()))
        return;
    // A copy, as navigateTo replaces `listed` and a reference would be left dangling.
    const auto row = listed[static_cast<std::size_t>(index)];
    if (row.isFolder())
        navigateTo(core::utf8(row.path), true);
    else if (!row.missing && onActivateFile)
        onActivateFile(fileOf(row.path), gesture);
}

void FileBrowserPane::activateFile(const std::string& path, Gesture gesture)
{
    if (onActivateFile)
        onActivateFile(fileOf(path), gesture);
}

// --- Selected files and deletion ----------------------------------------------------------------------------------------

std::vector<juce::File> FileBrowserPane::selectedFiles() const
{
    std::vector<juce::File> files;
    for (const auto& row : listed)
        if (shared.selected.contains(row.path)) {
            // One selected folder makes the whole answer empty, so callers get files only or
            // nothing. The files come in list order.
            if (row.isFolder())
                return {};
            files.push_back(fileOf(row.path));
        }
    return files;
}

juce::File FileBrowserPane::selectedFolder() const
{
    if (shared.selected.paths.size() != 1)
        return {};
    const int index = browse::indexOfPath(listed, *shared.selected.paths.begin());
    return index >= 0 && listed[static_cast<std::size_t>(index)].isFolder() ? fileOf(*shared.selected.paths.begin())
                                                                            : juce::File();
}

juce::PopupMenu FileBrowserPane::buildContextMenu() const
{
    return menus.buildContextMenu();
}

void FileBrowserPane::runContextCommand(int id)
{
    menus.runContextCommand(id);
}

void FileBrowserPane::trashFiles(const std::vector<juce::File>& files)
{
    const auto failed = browse::trashFiles(files, trashFolder);
    shared.listing.forgetTrashed(files);
    // Cleared before rescan, so that the selection is not carried over into the new rows. The
    // question on failures comes last, once list and owner are up to date.
    shared.selected.clear();
    rescan();
    if (onFilesTrashed)
        onFilesTrashed(files);
    browse::showDeleteFailures(*this, failed);
}

// --- Scrolling --------------------------------------------------------------------------------------------------------

int FileBrowserPane::visibleListHeight() const
{
    // Kept from going negative; a height of 0 makes revealPending wait.
    return std::max(0, getHeight() - 78);
}

void FileBrowserPane::clampScroll()
{
    // The stored offset leaves out the header inset, which depends on `compact`, so twins with
    // different headers can share it. With an inset of 20, scrollY 50 is stored as 30 and a twin
    // without an inset uses 30. An offset of 0 means the very top, header included.
    listScroll.scrollY = shared.storedOffset == 0 ? 0 : shared.storedOffset + browse::headerInset(compact);
    listScroll.clamp(static_cast<int>(listed.size()), visibleListHeight());
}

void FileBrowserPane::storeScrollOffset()
{
    shared.storedOffset = std::max(0, listScroll.scrollY - browse::headerInset(compact));
}

void FileBrowserPane::scrolled()
{
    storeScrollOffset();
    syncTwin(false);
    scrollBarHideAtMs = core::monotonicMillis() + scrollBarShowMs;
    startTimer(scrollBarFadePeriodMs);
    repaint();
}

void FileBrowserPane::timerCallback()
{
    // Repaints before the test, so that the last tick paints once more without the bar.
    repaint();
    if (core::monotonicMillis() >= scrollBarHideAtMs)
        stopTimer();
}

// --- Input ------------------------------------------------------------------------------------------------------------

browse::PaneView FileBrowserPane::paneView() const
{
    // Holds pointers to this pane's crumbs and scroll state, so the view is for immediate use and
    // must not be kept.
    return {.zones = browse::paneZones(getWidth(), getHeight(), compact),
            .compact = compact,
            .importShown = importEnabled && onImport != nullptr,
            .ascending = shared.listing.ascending,
            .crumbs = &crumbBoxes,
            .placeCount = static_cast<int>(placeList.size()),
            .rowCount = static_cast<int>(listed.size()),
            .scroll = &listScroll,
            .visibleListHeight = visibleListHeight()};
}

void FileBrowserPane::importClick()
{
    // Needs onImport to be set; paneView reports the import pill as shown only in that case.
    onImport();
}

void FileBrowserPane::sortPillClick(juce::Rectangle<int> pill)
{
    menus.showSortMenu(pill);
}

void FileBrowserPane::showContextMenu(juce::Point<int> screenPoint)
{
    menus.showContextMenu(screenPoint);
}

void FileBrowserPane::selectionChanged()
{
    syncTwin(false);
}

void FileBrowserPane::updateClicked(const std::string& path)
{
    if (onUpdateClicked)
        onUpdateClicked(path);
}

void FileBrowserPane::navButtonClick(int button)
{
    switch (button) {
    case 0: goBack(); break;
    case 1: goForward(); break;
    case 2: goUp(); break;
    // The fourth button, the house of the compact toolbar, opens the places as a menu.
    default: menus.showPlacesMenu(); break;
    }
}

void FileBrowserPane::crumbClick(int index)
{
    // The last crumb is the folder already shown, so a click on it does nothing.
    if (index == static_cast<int>(crumbBoxes.size()) - 1)
        return;
    // A copy, since the next layout replaces crumbBoxes. The index must be in range; it is not
    // tested here.
    const auto box = crumbBoxes[static_cast<std::size_t>(index)];
    if (!box.path.empty())
        navigateTo(core::utf8(box.path), true);
    else if (box.isCollapsed())
        menus.showHiddenCrumbs(box);
}

void FileBrowserPane::placeClick(int index)
{
    const auto place = placeList[static_cast<std::size_t>(index)];
    if (place.isHeader)
        return;
    // The folder test for other places matters: without it, a click on a place that has gone would
    // end in the home folder through the fallback in navigateTo.
    if (place.isFavorites)
        requestFavoritesMode();
    else if (place.path.isNotEmpty() && juce::File(place.path).isDirectory())
        openPlace(place.path);
}

void FileBrowserPane::mouseMove(const juce::MouseEvent& event) { input.mouseMove(event); }
void FileBrowserPane::mouseEnter(const juce::MouseEvent&) { input.mouseEnter(); }
void FileBrowserPane::mouseExit(const juce::MouseEvent&) { input.mouseExit(); }
void FileBrowserPane::mouseDown(const juce::MouseEvent& event) { input.mouseDown(event); }
void FileBrowserPane::mouseDrag(const juce::MouseEvent& event) { input.mouseDrag(event); }
void FileBrowserPane::mouseUp(const juce::MouseEvent&) { input.mouseUp(); }

void FileBrowserPane::mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    input.mouseWheelMove(event, wheel);
}

bool FileBrowserPane::keyPressed(const juce::KeyPress& key)
{
    return input.keyPressed(key);
}

void FileBrowserPane::visibilityChanged()
{
    // Carries out a reveal that was asked for while the pane was hidden.
    revealPending();
}

void FileBrowserPane::resized()
{
    // A new height changes how far the list can scroll; the position is worked out afresh from the
    // stored offset.
    clampScroll();
    revealPending();
}

// --- Painting ---------------------------------------------------------------------------------------------------------

void FileBrowserPane::layoutCrumbs()
{
    const auto trail = browse::buildCrumbs(favoritesMode, shared.folder.toStdString(), userPlaces.home,
                                           browse::rootLabel(juce::File("/")));
    // Laid out at each paint, so the boxes that crumbClick reads are the ones last drawn.
    crumbBoxes = browse::layoutCrumbs(trail, getWidth());
}

void FileBrowserPane::paint(juce::Graphics& g)
{
    // Comes before painting, as it can still change the selection and the scroll position that are
    // drawn below.
    revealPending();
    layoutCrumbs();
    const std::function<std::optional<browse::UpdateTag>(const Entry&)> tagFor = [this](const Entry& row) {
        return updateTagFor(row);
    };
    browse::BrowserPainter::paint(g, {.bounds = getLocalBounds(),
                                      .compact = compact,
                                      .frameless = frameless,
                                      .matchColumn = matchColumn,
                                      .favoritesMode = favoritesMode,
                                      .importShown = importEnabled && onImport != nullptr,
                                      .scrollBarShown = input.isHovered() || listScroll.isDragging() ||
                                                        core::monotonicMillis() < scrollBarHideAtMs,
                                      .shared = shared,
                                      .listed = listed,
                                      .places = placeList,
                                      .crumbs = crumbBoxes,
                                      .hover = input.hover(),
                                      .scroll = listScroll,
                                      .matches = matches,
                                      .updateTagFor = tagFor});
}

} // namespace bt6::ui::library
