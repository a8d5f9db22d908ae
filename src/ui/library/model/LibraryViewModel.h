#pragma once

#include "ui/library/model/LibraryActivation.h"
#include "ui/library/model/LibraryCurrentList.h"
#include "ui/library/model/LibraryFeedReport.h"
#include "ui/library/model/LibraryLaneLists.h"
#include "ui/library/model/LibraryLanes.h"
#include "ui/library/model/LibraryModelHooks.h"
#include "ui/library/model/LibraryModelListener.h"
#include "ui/library/model/LibraryModelOwner.h"
#include "ui/library/model/LibraryPeerState.h"
#include "ui/library/model/LibraryRowWalk.h"
#include "ui/library/model/LibrarySelection.h"
#include "ui/library/model/LibraryStoreRow.h"
#include "ui/library/model/LibraryTexts.h"
#include "ui/library/model/ListPreview.h"
#include "ui/library/model/StorePurchase.h"
#include "ui/widgets/sets/QubEntry.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace bt6::ui::library {

/// The state behind the library panes (map, ranked list, detail card, store modal, community dots) on the library page
/// and in the hit editor's sample pane, and the operations that the panes call. It keeps its state in collaborators
/// and ties them together: each lane's list as the feed delivered it (`lanes`), the lane, map group, view mode,
/// filters and selection (`shared`; the selection stays on the same set while lists are replaced), the current list
/// that the panes iterate (`current`) and the store modal (`store`). Its collaborators do the work: the queries over
/// the current list are its walk's (`LibraryRowWalk`), loading and auditioning its activation's (`LibraryActivation`),
/// the modal's operations its store row's (`LibraryStoreRow`), and the texts and community updates are `LibraryTexts`'.
/// The activation and the store row reach the model only through `LibraryModelOwner` and its hooks. The model reaches
/// the rest of the system only through its hooks, the interfaces of `LibraryModelHooks` among them; an empty or null
/// one is skipped.
///
/// Two models of two owners can be linked as peers: after a selection, lane, mode or filter change in one, its `shared`
/// record is copied whole into the other. Lanes passed in are clamped to 0..5. Message thread only; the model holds no
/// lock.
class LibraryViewModel : private LibraryModelOwner {
public:
    using EntryList = std::vector<QubEntry>;

    // Set by the owners. A list installs `onActivate` to hold an activation's load until it is ready for it.
    std::function<void()> onActivate;   ///< Replaces the default load-and-preview of an activation.
    std::function<double()> randomUnit; ///< In [0, 1); a missing hook counts as 0.

    /// The lanes, the preview player, the community and the store, filled by the editor's and the store's wiring.
    LibraryModelHooks hooks;

    LibraryViewModel* peer = nullptr; ///< The linked model of the other owner.
    LibraryPeerState shared;          ///< Copied whole into the peer.

    // The lists, and the current list that the panes iterate; every reader of it brings it up to date first.
    LibraryLaneLists lanes;
    LibraryCurrentList current;
    bool singleLaneMode = false; ///< Whole-kit input: hat and tom rows merge per file, loads go to the current lane.

    LibraryFeedReport feed; ///< Set by the library session feed.

    // Commits between `holdNotifications` and `releaseNotifications`.
    int holdDepth = 0;
    bool notifyPending = false;

    // The store detail modal.
    StorePurchase store{lanes.shown};

    static constexpr std::uint8_t storeOffer = StorePurchase::offer, storePurchasing = StorePurchase::purchasing,
                                  storeDownloading = StorePurchase::downloading,
                                  storeInstalled = StorePurchase::installed;

    LibraryViewModel() = default;
    ~LibraryViewModel() override;
    LibraryViewModel(const LibraryViewModel&) = delete;
    LibraryViewModel& operator=(const LibraryViewModel&) = delete;

    // --- Listeners --------------------------------------------------------------------------------------------------

    /// The views and pages that follow this model; each listener must be removed before it goes. Adding one twice
    /// adds it once.
    void addListener(LibraryModelListener& listener);
    void removeListener(LibraryModelListener& listener);

    // --- Links -------------------------------------------------------------------------------------------------

    /// Links the page's model with the pane's (nothing when they are one object) and pushes the page's state over.
    static void linkPeers(LibraryViewModel& pageModel, LibraryViewModel& paneModel);

    /// Once, by each owner on its first model: keeps unmerged copies of the lists for the merge rule.
    void takeBaseSnapshot();

    /// Merges hat and tom rows per file in single-lane mode, or undoes it. True when the lists changed.
    bool applyMerge();

    // --- Lists from the feed -----------------------------------------------------------------------------------

    /// Keeps the cursor on the same entry (name, path, articulation) when the lane is shown.
    void setLaneList(int lane, EntryList&& list);

    /// Marks the entries as community ones and replaces the lane's unless equal. True when replaced; notifies or
    /// defers like a commit.
    bool setCommunityList(int lane, EntryList&& list);

    /// Whether the rankings have settled and the map can show. Here and in the peer; each model whose flag changed
    /// commits.
    void setMapReady(bool ready);

    /// Between these, commits defer `onChanged` to one call at the end.
    void holdNotifications();
    void releaseNotifications();

    // --- Navigation and selection ------------------------------------------------------------------------------

    /// With `keepMap` (or a pinned selection) a lane in another map group keeps the old group on the map.
    void setLane(int lane, bool keepMap);
    /// The page's lane tabs: a new map, cursor and lasso reset.
    void setLaneResetMap(int lane);
    /// The map's group switch (the category radio); clamped to 0..3.
    void setMapGroup(int group);
    /// Holds the lane's group on the map without a commit.
    void holdGroupOfLane(int lane);
    /// "map", "browser" or "community"; anything else is ignored.
    void setMode(std::string newMode);
    void setSearchText(std::string&& text);
    /// A pane or the page picks a set by path; an empty path clears the selection.
    void select(const std::string& path, std::optional<std::int64_t> articulation, bool keepArticulation);
    /// The editor root reports which set a lane holds; reveals it in the lists.
    void noteLoaded(int lane, const std::string& path, std::optional<std::int64_t> articulation,
                    std::optional<SetIdentity> id);
    /// The lane plays no set now (none was chosen, or the one that its session names did not load). For the current
    /// lane the map shows the lane's group and nothing stays selected, as after `select` of an empty path.
    void forgetLoaded(int lane);
    /// Here and in the peer; no commit.
    void setLoadedPath(const std::string& path);

    void rebuild(bool resetSelection, bool captureLasso) override;
    void commit() override;
    void notifyOrDefer();

    // --- Accessors ---------------------------------------------------------------------------------------------

    const EntryList& laneList(int lane) const;
    /// The shown map group.
    int mapGroup() const;
    bool isLaneInShownGroup(int lane) const;
    /// The current lane when its group is shown, else the shown group's own lane.
    int primaryLane() const;
    /// The chip mask of the current lane's chip group.
    int chipMask() const;

    // --- The current list (every reader brings it up to date first) ---------------------------------------------

    /// Whole-set rows of the shown group's lanes in lane order, then the articulation rows of the primary lane.
    void ensureRows() { walk.ensureRows(); }
    /// For a row outside the list, {current lane, row}.
    LibraryRowRef rowAt(int row) { return walk.rowAt(row); }
    /// -1 when the lane is not shown or the entry has no row.
    int rowIndexOf(int lane, int index) { return walk.rowIndexOf(lane, index); }
    /// Null when the cursor names no entry. Valid until the lists change.
    const QubEntry* currentEntry() { return walk.currentEntry(); }
    std::optional<LibrarySelection> selectionOfRow(int row) { return walk.selectionOfRow(row); }

    /// Search, favourites and chips.
    bool passesFilters(const QubEntry& entry, int entryLane) const { return walk.passesFilters(entry, entryLane); }
    /// The rows that the ranked list shows: those that pass the filters and, while a lasso is engaged, lie in it. A set
    /// that both the ride and the crash list is shown once: as the crash's on the crash lane, else as the ride's.
    std::vector<int> visibleRows() { return walk.visibleRows(); }

    /// The packed row of the nearest shown dot strictly within the distance, or `LibraryRowRef::none`. At equal
    /// distance the shown group wins, and in it the cursor's row.
    std::uint64_t nearestMapRow(double x, double y, double maxDistanceSquared)
    {
        return walk.nearestMapRow(x, y, maxDistanceSquared);
    }
    /// Sets the lasso to the dots in the rectangle, or drops it when there are none; then rebuilds.
    void lassoSelect(double x0, double y0, double x1, double y1);
    /// Packed rows into `lanes.community`; none while a lasso is engaged.
    std::vector<std::uint64_t> communityDots() { return walk.communityDots(); }
    const QubEntry* communityEntryAt(std::uint64_t packed) const { return walk.communityEntryAt(packed); }

    /// Index in the list, or -1. By path (strict: articulations must agree) or by identity.
    int findEntry(const EntryList& list, const LibrarySelection& record, bool strict, bool byIdentity) const
    {
        return walk.findEntry(list, record, strict, byIdentity);
    }
    /// The first lane from `lane` on that lists the set, by path and then by identity.
    std::optional<int> findLaneOf(int lane, const std::string& path, std::optional<std::int64_t> articulation,
                                  const std::optional<SetIdentity>& id) const
    {
        return walk.findLaneOf(lane, path, articulation, id);
    }
    /// Row of the record, or -1.
    int findRow(const LibrarySelection& record, bool strict) { return walk.findRow(record, strict); }
    /// The chip group of the first lane that lists the file; 5 when none.
    int laneGroupOfPath(const std::string& path) const { return walk.laneGroupOfPath(path); }
    /// Changes when the shown rows, their names or their percentages do.
    std::uint64_t listSignature() { return walk.listSignature(); }

    // --- Activation and preview --------------------------------------------------------------------------------

    /// The ranked list's activation; an uninstalled offer opens the store modal instead.
    void activateRow(int row, std::uint8_t gesture) { activation.activateRow(row, gesture); }
    /// Moves the cursor without loading (also the ranked list's menu selection).
    void setCursor(int row) { activation.setCursor(row); }
    /// The map's click on a dot of the current list: selects, loads and may audition.
    void clickMapRow(int row) { activation.clickMapRow(row); }
    /// The map's random pick: moves the cursor to a row that can load; loads nothing.
    void pickRandomRow() { activation.pickRandomRow(); }
    void loadCurrent() { activation.loadCurrent(); }
    /// The default action of an activation: load, then maybe audition. A list that installed `onActivate` calls it
    /// when it loads later.
    void afterActivate() { activation.afterActivate(); }
    /// Articulation -1 for the entry's own.
    void previewRow(int row, int articulation) { activation.previewRow(row, articulation); }
    /// The file browser's activation of a listed file.
    void previewEntryByPath(const QubEntry& entry, std::uint8_t gesture)
    {
        activation.previewEntryByPath(entry, gesture);
    }
    /// Gate and debounce of automatic previews; records an allowed one.
    bool shouldAutoPreview(const QubEntry& entry, std::uint8_t gesture, std::uint64_t key)
    {
        return activation.shouldAutoPreview(entry, gesture, key);
    }
    /// The audition hook is set and the entry has something to audition.
    bool canPreview(const QubEntry& entry) const { return activation.canPreview(entry); }

    // --- Favourites ----------------------------------------------------------------------------------------------

    void toggleFavourite(int row);
    /// On every copy of the entry in this model's lists.
    void setFavouriteForPath(const std::string& path, bool favourite);

    // --- Store row -----------------------------------------------------------------------------------------------

    void openStoreRow(int lane, int index) override { storeRow.open(lane, index); }
    /// Reports a purchase still being made as cancelled.
    void closeStoreModal() { storeRow.close(); }
    /// Null unless the modal is open on a valid entry.
    const QubEntry* storeEntry() const { return store.entry(); }
    QubEntry* storeEntry() { return store.entry(); }
    std::string storeButtonText() const { return store.buttonText(); }
    /// The modal's buy button: starts the purchase when the offer can be bought. True when it started.
    bool buyStoreOffer() { return storeRow.buy(); }
    void purchaseStarted() { storeRow.started(); }
    /// Never goes down; capped at 100.
    void purchaseProgress(int percent) { storeRow.progress(percent); }
    /// The download ended and the offer is installed.
    void purchaseInstalled() { storeRow.installed(); }
    /// The purchase or download failed with the text shown by the modal.
    void purchaseFailed(std::string text) { storeRow.failed(std::move(text)); }

    // --- Community updates and texts ---------------------------------------------------------------------------

    /// False, and the map discarded, when it equals the current one. No commit.
    bool setCommunityUpdates(std::map<std::string, CommunityUpdate>&& updates)
    {
        return texts.setCommunityUpdates(std::move(updates));
    }
    /// By the path, else by the path made absolute and normalised.
    const CommunityUpdate* communityUpdateFor(const std::string& path) const { return texts.communityUpdateFor(path); }
    std::string searchPlaceholder() const { return texts.searchPlaceholder(); }
    /// "RECORDED " and the recorded (else current) lane's name in capitals.
    std::string recordedLabel() const { return texts.recordedLabel(); }
    /// "Play the snare and stop to rank these." (the drum of the list shown: the current lane's, else the shown
    /// group's own) while the feed's ranking has no recorded reference yet; else empty.
    std::string rankPrompt() { return texts.rankPrompt(); }
    /// The name of the set the current lane holds when no list has it; empty under a lasso or without a map.
    std::string outsideLibraryName() const { return texts.outsideLibraryName(); }

private:
    /// Asks the sets whether two files are one set.
    const LibraryLaneLists::SameFile sameFile = [this](const std::string& path, const std::string& candidate) {
        return hooks.sets != nullptr && hooks.sets->isSameFile(path, candidate);
    };
    LibraryRowWalk walk{lanes, shared, current, sameFile, singleLaneMode};
    LibraryActivation activation{{
        .owner = *this,
        .walk = walk,
        .current = current,
        .lanes = lanes,
        .shared = shared,
        .singleLaneMode = singleLaneMode,
        .hooks = {.onActivate = onActivate, .randomUnit = randomUnit, .world = hooks},
    }};
    LibraryStoreRow storeRow{*this, store, hooks};
    LibraryTexts texts{{.lanes = lanes, .shared = shared, .current = current, .feed = feed, .walk = walk}};

    std::vector<LibraryModelListener*> listeners;

    /// To every listener, in the order they were added; one that a notice removes hears no more of it.
    template <typename Notice>
    void tellListeners(const Notice& notice)
    {
        for (std::size_t i = 0; i < listeners.size(); ++i) {
            auto* listener = listeners[i];
            notice(*listener);
            if (i < listeners.size() && listeners[i] != listener)
                --i;
        }
    }

    void storeRowOpened() override;
    void refind();
    bool reveal();
    void pushToPeer();
    void rebuildLassoFromCapture();
};

} // namespace bt6::ui::library
