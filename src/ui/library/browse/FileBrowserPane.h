#pragma once

#include "ui/library/browse/BrowserInput.h"
#include "ui/library/browse/BrowserMenus.h"
#include "ui/library/browse/BrowserState.h"
#include "ui/library/browse/Crumbs.h"
#include "ui/library/browse/Entry.h"
#include "ui/library/browse/FolderHistory.h"
#include "ui/library/browse/FolderListing.h"
#include "ui/library/browse/ListScroll.h"
#include "ui/library/browse/MatchScores.h"
#include "ui/library/browse/PaneInput.h"
#include "ui/library/browse/Places.h"
#include "ui/library/browse/RowSelection.h"
#include "ui/library/browse/RowTag.h"
#include "ui/library/browse/SubtreeWalk.h"
#include "ui/library/browse/WalkPacer.h"
#include "ui/library/model/ListPreview.h"
#include "ui/widgets/sets/QubDrag.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>

namespace bt6::ui::library {

class LibraryViewModel;

/// The folder and file browser of the library page and of the hit editor's sample pane: one folder as a sortable list
/// of folders, sample sets and audio files, with toolbar, breadcrumbs and, in the full layout, the places. It can
/// show the favourites instead, and search the subtree below the folder a slice at a time. It owns no files and no
/// settings: everything that leaves it goes through its hooks. Two panes can be twins that mirror each other.
/// Message thread.
class FileBrowserPane : public juce::Component,
                        public juce::SettableTooltipClient,
                        private juce::Timer,
                        private browse::BrowserInputOwner {
public:
    FileBrowserPane();
    ~FileBrowserPane() override;

    // Hooks, filled by the owner; an empty one disables what depends on it.
    std::function<void(const juce::File&, logic::ListPreviewGesture)> onActivateFile;
    std::function<void(const juce::File&)> onPreview;
    std::function<void(const juce::String&)> onFolderChanged;
    std::function<void(const juce::File&)> onSelectionChanged; ///< An empty file when no single file is selected.
    std::function<void()> onImport;
    std::function<void(const juce::File&)> onEditQub;
    std::function<void(const std::vector<juce::File>&)> onAddFavorites;
    std::function<void(const std::vector<juce::File>&)> onRemoveFavorites;
    std::function<std::uint64_t(const std::vector<juce::File>&)> countFavorites;
    std::function<void(const std::vector<juce::File>&)> onFilesTrashed; ///< Every file of the prompt, moved or not.
    std::function<void(const juce::File&)> onShareFile;
    std::function<void(const juce::File&)> onShareFolder;
    std::function<std::vector<juce::File>()> listFavorites;
    std::function<void(bool)> onFavoritesModeRequested;
    std::function<void()> onQueryCleared;
    std::function<void(const std::string&)> onUpdateClicked;

    // Set by the owner, which then repaints.
    bool compact = false;     ///< No sidebar, no header strip, and a "Places" button.
    bool frameless = false;   ///< No background of its own.
    bool matchColumn = false; ///< "MATCH" in place of "TYPE".
    bool favoritesMode = false;
    browse::ListScroll listScroll;
    std::string trashFolder; ///< Where deleted files go; the user's trash unless the owner says otherwise.
    browse::UserPlaces userPlaces;

    void setLibraryFolders(std::vector<LibraryFolderEntry>);
    void setLibraryFolder(const juce::String& path);
    void enableImport();
    /// False when nothing changed.
    bool setUpdatePaths(std::map<std::string, browse::UpdateTag>);

    juce::String currentFolder() const { return shared.folder; }
    void navigateTo(const juce::String& path, bool recordHistory);
    void rescan();
    void selectFile(const juce::String& path);

    void setQuery(const juce::String& text);
    void clearQuery();
    void startWalk();
    void stopWalk();
    void walkTick();
    void sortBy(browse::SortKey, bool ascending);

    /// The MATCH column's values, from the model's ranked lists.
    void refreshMatches(LibraryViewModel&);

    /// The MATCH column's value for a path: -1 for "—", none when the path has none.
    std::optional<int> matchScoreFor(const std::string& path) const;

    /// The owner fills its `startDrag`.
    logic::QubDragStarter& qubDragStarter() noexcept { return dragStarter; }

    /// Links a pane whose state mirrors this one's; each change of one is copied into the other. What goes across
    /// is `TwinState` whole, `favoritesMode`, and the rows when `copyRows` says the listing changed.
    void setTwin(FileBrowserPane*);
    void syncTwin(bool copyRows);

    void goUp() override;
    void goBack() override;
    void goForward() override;
    void activate(int index, logic::ListPreviewGesture) override;
    void stepFocus(int delta, bool extend) override;

    // What tests and owners read.
    const std::vector<browse::Entry>& rows() const noexcept { return listed; }
    const browse::RowSelection& selection() const noexcept { return shared.selected; }
    const browse::FolderHistory& history() const noexcept { return shared.folders; }
    const std::vector<PlaceEntry>& places() const noexcept { return placeList; }
    const std::string& query() const noexcept { return shared.listing.searchText; }
    const std::shared_ptr<browse::SubtreeWalk>& walk() const noexcept { return shared.listing.walk; }
    browse::SortKey sortKey() const noexcept { return shared.listing.sortKey; }
    bool sortAscending() const noexcept { return shared.listing.ascending; }
    int scrollOffset() const noexcept { return shared.storedOffset; }
    std::vector<juce::File> selectedFiles() const;
    juce::File selectedFolder() const;
    std::string selectedFilePath() const;
    juce::PopupMenu buildContextMenu() const;
    void runContextCommand(int id);
    void placesMenuResult(int id);
    /// The crumbs as last laid out.
    const std::vector<browse::CrumbBox>& crumbs() const noexcept { return crumbBoxes; }

    /// The sort menu's answer, as its items number: 1..5 keys, then these two.
    static constexpr int sortAscendingItem = 100, sortDescendingItem = 101;
    void sortMenuResult(int item);

    /// Moves files the user has agreed to delete into `trashFolder`, lists again, and says which could not go.
    void trashFiles(const std::vector<juce::File>&);

    // juce::Component
    void mouseMove(const juce::MouseEvent&) override;
    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void visibilityChanged() override;
    void paint(juce::Graphics&) override;
    bool keyPressed(const juce::KeyPress&) override;
    void resized() override;

private:
    using TwinState = browse::TwinState;

    void timerCallback() override;

    /// Settles this pane after its twin copied its state in; `twinSelection` is the file the twin has announced.
    void adoptTwinState(std::string twinSelection, bool placesStale);

    // Listing
    void relist();
    void afterListChange(bool copyRows);

    // Selection
    bool revealPending();
    void notifySelectedFile();
    void leaveFavoritesMode();
    void requestFavoritesMode();
    void openPlace(const juce::String& path);

    // Scrolling
    int visibleListHeight() const;
    void clampScroll();
    void storeScrollOffset();

    // What the input asks of the pane.
    browse::PaneView paneView() const override;
    void layoutCrumbs() override;
    void navButtonClick(int button) override;
    void importClick() override;
    void sortPillClick(juce::Rectangle<int> pill) override;
    void crumbClick(int index) override;
    void placeClick(int index) override;
    void headerClick(int listX) override;
    void showContextMenu(juce::Point<int> screenPoint) override;
    void scrolled() override;
    void selectionChanged() override;
    std::optional<browse::UpdateTag> updateTagFor(const browse::Entry&) const override;
    void updateClicked(const std::string& path) override;
    void activateFile(const std::string& path, logic::ListPreviewGesture) override;

    // Shared with the twin.
    TwinState shared;
    std::vector<browse::Entry> listed; ///< Sent to the twin only when the listing changed.

    // The pane's own: what it shows and lays out, and what it alone has announced or is doing.
    std::vector<PlaceEntry> placeList;
    std::vector<browse::CrumbBox> crumbBoxes;
    std::string announcedSelection;
    bool announceSuppressed = false;
    std::uint64_t revealDone = 0;
    std::map<std::string, browse::UpdateTag> updatePaths;
    browse::MatchScores matches;
    double scrollBarHideAtMs = 0.0;
    bool importEnabled = false;
    browse::WalkPacer walkPacer;
    juce::Component::SafePointer<FileBrowserPane> twin;
    logic::QubDragStarter dragStarter;
    browse::BrowserMenus menus{*this};
    browse::BrowserInput input{
        {*this, *this, *this, shared, listed, crumbBoxes, listScroll, dragStarter, compact, matchColumn}};
};

} // namespace bt6::ui::library
