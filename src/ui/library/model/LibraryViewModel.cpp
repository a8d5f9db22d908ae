/*
 * Owns the selection, cursor, lasso and shown group, and keeps two linked models alike. A user
 * action or feed event changes `shared` or `current` and ends in `commit`, which renews the merge,
 * finds the selection again, carries out a pending reveal and notifies. The cursor and the lasso
 * are row numbers of this model's own list, while `shared` holds records; so `pushToPeer` copies
 * `shared` whole and lets the peer find its own rows. A push commits the peer, which may push back
 * after a reveal; that ends because a reveal clears its request first.
 */
#include "ui/library/model/LibraryViewModel.h"

#include <algorithm>
#include <set>

namespace bt6::ui::library {
namespace {

bool isValidMode(const std::string& mode)
{
    return mode == "map" || mode == "browser" || mode == "community";
}

} // namespace

LibraryViewModel::~LibraryViewModel()
{
    // The link is a plain pointer on both sides; left in place, the peer would push its next
    // change into a destroyed model.
    if (peer != nullptr && peer->peer == this)
        peer->peer = nullptr;
}

void LibraryViewModel::addListener(LibraryModelListener& listener)
{
    if (std::ranges::find(listeners, &listener) == listeners.end())
        listeners.push_back(&listener);
}

void LibraryViewModel::removeListener(LibraryModelListener& listener)
{
    std::erase(listeners, &listener);
}

void LibraryViewModel::storeRowOpened()
{
    tellListeners([this](LibraryModelListener& listener) { listener.storeRowOpened(*this); });
}

// --- Links ---------------------------------------------------------------------------------------------------------

void LibraryViewModel::linkPeers(LibraryViewModel& pageModel, LibraryViewModel& paneModel)
{
    if (&pageModel == &paneModel)
        return;
    // Former partners are released first, or a third model would go on pushing into one that no
    // longer points back. The page model's state then overwrites the pane's.
    if (pageModel.peer != nullptr)
        pageModel.peer->peer = nullptr;
    if (paneModel.peer != nullptr)
        paneModel.peer->peer = nullptr;
    pageModel.peer = &paneModel;
    paneModel.peer = &pageModel;
    pageModel.rebuild(true, true);
}

void LibraryViewModel::takeBaseSnapshot()
{
    if (lanes.takeBase() && applyMerge())
        commit();
}

bool LibraryViewModel::applyMerge()
{
    const bool wanted = lanes.mergeWanted(singleLaneMode, shared.lane);
    if (wanted == lanes.merged)
        return false;

    // Merging renumbers the rows, so the cursor and the lasso are taken as records before it and
    // found again after it. The open store row is an index as well and moves along with its entry.
    const auto cursorRecord = selectionOfRow(current.cursor);
    const auto lassoRecords = current.lassoRecords();

    const auto storeRow = store.open ? std::optional(LibraryRowRef{store.lane, store.index}) : std::nullopt;
    if (const auto movedStoreIndex = lanes.remerge(wanted, storeRow))
        store.index = *movedStoreIndex;
    // Has to come before the searches below, which would otherwise run over the old rows.
    current.dirty = true;

    if (cursorRecord) {
        const int row = findRow(*cursorRecord, false);
        current.cursor = row < 0 ? 0 : row;
    }
    if (!lassoRecords.empty()) {
        std::set<int> found;
        for (const auto& record : lassoRecords)
            if (const int row = findRow(record, false); row >= 0)
                found.insert(row);
        // An engaged lasso without rows would hide the whole list, so it is dropped.
        if (found.empty())
            current.lasso.reset();
        else
            current.lasso = std::move(found);
    }
    return true;
}

// --- Lists from the feed -------------------------------------------------------------------------------------------

void LibraryViewModel::setLaneList(int listLane, EntryList&& list)
{
    listLane = clampLane(listLane);
    feed.listsReceived = true;
    // A list outside the shown group has no rows in the current list, so neither the cursor nor
    // the lasso needs moving.
    if (mapGroupOf(listLane) != mapGroup()) {
        lanes.replace(listLane, std::move(list));
        commit();
        return;
    }

    // Lane, index and identifying fields are copied now, because the replacement discards the
    // entries they come from.
    const LibraryRowRef cursorRow = rowAt(current.cursor);
    const bool cursorHadEntry = current.contains(current.cursor);
    std::string name, path;
    std::optional<std::int64_t> articulation;
    if (cursorHadEntry) {
        const QubEntry& entry = current.entries[current.cursor];
        name = entry.name;
        path = entry.path;
        articulation = entry.articulation;
    }
    lanes.replace(listLane, std::move(list));
    current.dirty = true;

    // If another lane's list changed, the cursor's index holds but its row may not: when the lane
    // before it grows from 3 whole sets to 5, index 1 moves from row 4 to row 6. If its own list
    // changed, the same entry is sought, else the first one is taken.
    int index = cursorRow.index;
    if (cursorHadEntry && cursorRow.lane == listLane) {
        const auto& entries = lanes.shown[listLane];
        const auto same = std::find_if(entries.begin(), entries.end(), [&](const QubEntry& entry) {
            return entry.name == name && entry.path == path && entry.articulation == articulation;
        });
        if (same != entries.end())
            index = static_cast<int>(same - entries.begin());
        else
            index = entries.empty() ? -1 : 0;
    }
    // Its row numbers are stale. Where `shared.lassoCapture` is set, the refind in `commit` can
    // bring the lasso back from the records.
    current.lasso.reset();
    const int row = rowIndexOf(cursorRow.lane, index);
    current.cursor = row < 0 ? 0 : row;
    commit();
}

bool LibraryViewModel::setCommunityList(int listLane, EntryList&& list)
{
    if (!lanes.replaceCommunity(clampLane(listLane), std::move(list)))
        return false;
    notifyOrDefer();
    return true;
}

void LibraryViewModel::setMapReady(bool ready)
{
    // Both flags are compared and set before either commit, since a commit that reveals copies the
    // whole shared state to the other model.
    const bool changedHere = shared.mapReady != ready;
    shared.mapReady = ready;
    const bool changedInPeer = peer != nullptr && peer->shared.mapReady != ready;
    if (peer != nullptr)
        peer->shared.mapReady = ready;
    if (changedHere)
        commit();
    if (changedInPeer)
        peer->commit();
}

void LibraryViewModel::holdNotifications()
{
    ++holdDepth;
}

void LibraryViewModel::releaseNotifications()
{
    // A surplus release is ignored. Holds nest: after two holds and three changes, the second
    // release sends one `modelChanged`. `modeChanged` and `modelRebuilt` are not held back.
    if (holdDepth > 0)
        --holdDepth;
    if (holdDepth == 0 && notifyPending) {
        notifyPending = false;
        tellListeners([this](LibraryModelListener& listener) { listener.modelChanged(*this); });
    }
}

// --- Navigation and selection --------------------------------------------------------------------------------------

void LibraryViewModel::setLane(int newLane, bool keepMap)
{
    newLane = clampLane(newLane);
    if (newLane == shared.lane)
        return;
    // While a group is held both values are the held one, so changing the lane leaves the map
    // alone.
    const int oldGroup = shared.groupHeld ? shared.heldGroup : mapGroupOf(shared.lane);
    const int newGroup = shared.groupHeld ? shared.heldGroup : mapGroupOf(newLane);
    shared.lane = newLane;
    if (oldGroup != newGroup) {
        if (!keepMap)
            ++shared.mapGeneration;
        // The map stays on the old group when the caller asks for it or the user has picked a set;
        // otherwise it follows the lane and starts at the first row without a lasso.
        if (keepMap || shared.selectionPinned) {
            shared.heldGroup = oldGroup;
            shared.groupHeld = true;
        } else {
            current.cursor = 0;
            current.lasso.reset();
        }
    }
    const bool reset = !keepMap && !shared.selectionPinned;
    rebuild(reset, reset);
}

void LibraryViewModel::setLaneResetMap(int newLane)
{
    newLane = clampLane(newLane);
    if (newLane == shared.lane)
        return;
    // Unlike `setLane`, this resets the map even within one group, and takes the first row as the
    // selection even after a pick.
    ++shared.mapGeneration;
    shared.lane = newLane;
    current.cursor = 0;
    current.lasso.reset();
    rebuild(true, true);
}

void LibraryViewModel::setMapGroup(int group)
{
    group = std::clamp(group, 0, mapGroupCount - 1);
    const bool wasHeld = shared.groupHeld;
    shared.groupHeld = true;
    // The built group is compared too: the group may already be held while the list is still built
    // for another.
    if (wasHeld && group == shared.heldGroup && group == current.builtGroup)
        return;
    shared.heldGroup = group;
    // No row of the new group is chosen until the user chooses one: the lane still plays what it played.
    current.cursor = -1;
    current.lasso.reset();
    rebuild(true, true);
}

void LibraryViewModel::holdGroupOfLane(int ofLane)
{
    // Numbers past the last lane mean the cymbal group and those below 1 mean group 0. The caller
    // has to commit afterwards.
    const int target = ofLane >= core::laneCount ? cymbalMapGroup : ofLane < 1 ? 0 : mapGroupOf(ofLane);
    if (target == mapGroup())
        return;
    shared.heldGroup = target;
    shared.groupHeld = true;
    current.dirty = true;
    current.lasso.reset();
    shared.lassoCapture.reset();
}

void LibraryViewModel::setMode(std::string newMode)
{
    if (!isValidMode(newMode) || newMode == shared.mode)
        return;
    shared.mode = std::move(newMode);
    // Listeners hear of the mode before the rebuild. The commit inside it can then carry out a
    // reveal that waited while the browser was shown.
    tellListeners([this](LibraryModelListener& listener) { listener.modeChanged(*this, shared.mode); });
    rebuild(false, false);
}

void LibraryViewModel::setSearchText(std::string&& text)
{
    if (text == shared.filters.searchText)
        return;
    shared.filters.searchText = std::move(text);
    rebuild(false, false);
}

void LibraryViewModel::select(const std::string& path, std::optional<std::int64_t> articulation, bool keepArticulation)
{
    // From here on the selection is searched strictly, and an empty one puts the cursor on no row
    // instead of leaving it in place.
    shared.selectionPinned = true;
    shared.scrollOnReveal = false;
    if (path.empty()) {
        shared.selection.reset();
        shared.revealPending = false;
        current.cursor = -1;
    } else {
        // Picking the same file again keeps the lane where it was found and, if asked, its
        // articulation; a new file is looked for from the current lane.
        const bool samePath = shared.selection && shared.selection->path == path;
        const int selectionLane = samePath ? shared.selection->lane : shared.lane;
        if (samePath && !articulation && keepArticulation)
            articulation = shared.selection->articulation;
        shared.selection = LibrarySelection{.lane = selectionLane, .path = path, .articulation = articulation};
        shared.revealPending = true;
        refind();
    }
    current.lasso.reset();
    shared.lassoCapture.reset();
    pushToPeer();
    commit();
}

void LibraryViewModel::noteLoaded(int loadedLane, const std::string& path, std::optional<std::int64_t> articulation,
                                  std::optional<SetIdentity> id)
{
    if (path.empty())
        return;
    const int clamped = clampLane(loadedLane);
    // The set may be listed on another lane than the one that loaded it. `selection` takes the
    // listing lane, so that its row can be found, while `loadedSelection` keeps the loading lane.
    const auto foundLane = findLaneOf(clamped, path, articulation, id);
    const LibrarySelection notice{
        .lane = foundLane.value_or(clamped), .path = path, .articulation = articulation, .id = id};

    // A repeated notice must not pull the view back to the set. It reveals again only if the user
    // asked for this load or the earlier reveal is still waiting.
    const bool repeats = shared.lastLoadNotice && *shared.lastLoadNotice == notice;
    const bool reveals = !repeats || shared.loadedPath == path ||
                         (shared.revealPending && shared.selection && shared.selection->path == path);

    // The request is used up by this notice, so a later repeat does not count as asked for.
    shared.loadedPath.clear();
    shared.lastLoadNotice = notice;
    shared.selection = notice;
    shared.loadedSelection = LibrarySelection{.lane = clamped, .path = path, .articulation = articulation, .id = id};
    if (reveals && !foundLane)
        holdGroupOfLane(clamped);
    shared.revealPending = reveals;
    shared.scrollOnReveal = false;
    refind();
    pushToPeer();
    commit();
}

void LibraryViewModel::forgetLoaded(int lane)
{
    const int clamped = clampLane(lane);
    const bool wasNoted = shared.loadedSelection && shared.loadedSelection->lane == clamped;
    if (wasNoted)
        shared.loadedSelection.reset();
    // For a lane out of view just the record of what it held goes; selection and map stay.
    if (clamped != shared.lane) {
        if (wasNoted) {
            pushToPeer();
            commit();
        }
        return;
    }
    // The lane in view shows its own group, and nothing in it as chosen: neither a set it held nor its first row.
    const int shownGroup = shared.mapGroup();
    holdGroupOfLane(clamped);
    // If nothing was noted, chosen or moved there is no commit. Otherwise the empty pick clears
    // the selection and keeps the first row from being chosen in its place.
    if (wasNoted || shared.selection || current.cursor >= 0 || shared.mapGroup() != shownGroup)
        select({}, std::nullopt, false);
}

void LibraryViewModel::setLoadedPath(const std::string& path)
{
    // Written to both models, so the load notice may reach either. Nothing is committed, as the
    // path takes effect only in `noteLoaded`.
    shared.loadedPath = path;
    if (peer != nullptr)
        peer->shared.loadedPath = path;
}

void LibraryViewModel::refind()
{
    if (shared.selection)
        current.cursor = findRow(*shared.selection, shared.selectionPinned);
    else if (shared.selectionPinned)
        current.cursor = -1;
    rebuildLassoFromCapture();
}

void LibraryViewModel::rebuildLassoFromCapture()
{
    if (!shared.lassoCapture)
        return;
    // Sets missing from the lists are skipped, but the capture keeps them, so a later refind can
    // pick them up again.
    std::set<int> found;
    for (const auto& record : *shared.lassoCapture)
        if (const int row = findRow(record, false); row >= 0)
            found.insert(row);
    current.lasso = std::move(found);
}

void LibraryViewModel::rebuild(bool resetSelection, bool captureLasso)
{
    if (resetSelection) {
        shared.revealPending = false;
        shared.scrollOnReveal = false;
    }
    // With no reset, the cursor's row becomes the selection only while nothing is selected and no
    // pick was ever made.
    if (resetSelection || (!shared.selection && !shared.selectionPinned))
        shared.selection = selectionOfRow(current.cursor);
    if (captureLasso) {
        shared.lassoCapture.reset();
        if (current.lasso)
            shared.lassoCapture = current.lassoRecords();
    }
    pushToPeer();
    commit();
    tellListeners([this](LibraryModelListener& listener) { listener.modelRebuilt(*this); });
}

void LibraryViewModel::commit()
{
    // The order matters: merging renumbers rows, the refind needs the renewed list, a reveal needs
    // the found cursor, and listeners must see the result of all three.
    applyMerge();
    current.dirty = true;
    texts.forgetRankHint();
    // Without a peer, a load, a pick or a waiting reveal, the cursor stays on its row number.
    if (peer != nullptr || shared.revealPending || shared.lastLoadNotice || shared.selectionPinned)
        refind();
    if (reveal() && peer != nullptr)
        pushToPeer();
    notifyOrDefer();
}

void LibraryViewModel::notifyOrDefer()
{
    if (holdDepth < 1) {
        tellListeners([this](LibraryModelListener& listener) { listener.modelChanged(*this); });
    } else {
        notifyPending = true;
    }
}

bool LibraryViewModel::reveal()
{
    // The request stays pending in the browser, and likewise when the set is not found below, so a
    // later commit tries again.
    if (!shared.revealPending || shared.mode == "browser" || !shared.selection)
        return false;

    const auto found = lanes.locate(*shared.selection, shared.selectionPinned, primaryLane(), sameFile);
    if (!found)
        return false;
    const auto [foundLane, foundIndex] = *found;

    shared.selection->lane = foundLane;
    const bool groupChanged = mapGroup() != mapGroupOf(foundLane);
    if (groupChanged) {
        shared.heldGroup = mapGroupOf(foundLane);
        shared.groupHeld = true;
        current.dirty = true;
    }
    refind();

    if (const auto clearedChips = shared.filters.uncover(lanes.shown[foundLane][foundIndex], foundLane, shared.lane);
        clearedChips) {
        const int group = *clearedChips;
        tellListeners([this, group](LibraryModelListener& listener) { listener.chipMaskChanged(*this, group, 0); });
    }

    // A lasso from another group holds foreign row numbers, and one without the revealed row would
    // hide it.
    if (groupChanged || (current.lasso && !current.lasso->contains(current.cursor))) {
        current.lasso.reset();
        shared.lassoCapture.reset();
    }
    shared.revealPending = false;
    // Panes can tell a new reveal by the count. If it goes from 4 to 5 with scrolling wanted,
    // `scrollRevealCount` becomes 5 too; otherwise it keeps its older value.
    ++shared.revealCount;
    if (shared.scrollOnReveal)
        shared.scrollRevealCount = shared.revealCount;
    shared.scrollOnReveal = false;
    return true;
}

void LibraryViewModel::pushToPeer()
{
    if (peer == nullptr)
        return;
    LibraryViewModel& other = *peer;
    const bool modeDiffered = other.shared.mode != shared.mode;
    other.shared = shared;

    // Row numbers do not carry over, as the peer builds its own list; its cursor and lasso are
    // found again from the copied records.
    other.current.lasso.reset();
    other.current.cursor = -1;
    other.current.dirty = true;
    if (other.shared.selection)
        other.current.cursor = other.findRow(*other.shared.selection, other.shared.selectionPinned);
    other.rebuildLassoFromCapture();
    if (modeDiffered)
        other.tellListeners([&other](LibraryModelListener& listener) { listener.modeChanged(other, other.shared.mode); });
    other.commit();
}

void LibraryViewModel::lassoSelect(double x0, double y0, double x1, double y1)
{
    auto inside = walk.rowsInRect(x0, y0, x1, y1);
    if (inside.empty())
        current.lasso.reset();
    else
        current.lasso = std::move(inside);
    // Capturing also when the rectangle was empty drops the old capture, from which the commit
    // would otherwise restore the former lasso.
    rebuild(false, true);
}

// --- Favourites ----------------------------------------------------------------------------------------------------

void LibraryViewModel::toggleFavourite(int row)
{
    // A row outside the current list names no entry: taken as an index into the lane, it would mark another set.
    ensureRows();
    if (!current.contains(row))
        return;
    const LibraryRowRef ref = current.rows[row];
    QubEntry& entry = lanes.shown[ref.lane][ref.index];
    entry.favourite = !entry.favourite;
    // A copy, because the hook may change the lists and leave `entry` dangling.
    const QubEntry copy = entry;
    if (hooks.sets != nullptr)
        hooks.sets->favouriteToggled(ref.lane, ref.index);
    setFavouriteForPath(copy.path, copy.favourite);
    if (peer != nullptr)
        peer->setFavouriteForPath(copy.path, copy.favourite);
    // Needed for an entry without a path, for which `setFavouriteForPath` returns before its own
    // commit.
    commit();
}

void LibraryViewModel::setFavouriteForPath(const std::string& path, bool favourite)
{
    if (path.empty())
        return;
    lanes.setFavourite(path, favourite);
    commit();
}

// --- Accessors -----------------------------------------------------------------------------------------------------

const LibraryViewModel::EntryList& LibraryViewModel::laneList(int ofLane) const
{
    return lanes.shown[clampLane(ofLane)];
}

int LibraryViewModel::mapGroup() const
{
    return shared.mapGroup();
}

bool LibraryViewModel::isLaneInShownGroup(int ofLane) const
{
    return shared.isLaneInShownGroup(ofLane);
}

int LibraryViewModel::primaryLane() const
{
    return shared.primaryLane();
}

int LibraryViewModel::chipMask() const
{
    return shared.filters.chipMask(shared.lane);
}

} // namespace bt6::ui::library
