#include "ui/library/model/LibraryViewModel.h"

#include "ui/library/model/ArticulationRows.h"

namespace bt6::ui::library {
namespace {

bool isValidMode(const std::string& mode)
{
    return mode == "map" || mode == "browser" || mode == "community";
}

std::string fileNameOf(const std::string& path)
{
    const auto separator = path.find_last_of("/\\");
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

} // namespace

LibraryViewModel::~LibraryViewModel()
{
    if (peer != nullptr && peer->peer == this)
        peer->peer = nullptr;
}

// --- Links ---------------------------------------------------------------------------------------------------------

void LibraryViewModel::linkPeers(LibraryViewModel& pageModel, LibraryViewModel& paneModel)
{
    if (&pageModel == &paneModel)
        return;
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
    if (baseTaken)
        return;
    baseLists = laneLists;
    baseTaken = true;
    if (applyMerge())
        commit();
}

bool LibraryViewModel::applyMerge()
{
    const bool wanted = baseTaken && singleLaneMode && (lane == Lane::Hat || lane == Lane::Toms);
    if (wanted == rowsMerged)
        return false;

    const auto cursorRecord = selectionOfRow(cursor);
    std::vector<LibrarySelection> lassoRecords;
    if (lasso)
        for (const int row : *lasso)
            if (auto record = selectionOfRow(row))
                lassoRecords.push_back(std::move(*record));

    for (int k = 0; k < laneCount; ++k) {
        EntryList next = wanted ? collapseArticulationRows(baseLists[k]) : baseLists[k];
        // Offers carry their purchase progress over, so that a download survives the change.
        std::vector<int> oldOffers, newOffers;
        for (int i = 0; i < static_cast<int>(laneLists[k].size()); ++i)
            if (laneLists[k][i].path.empty())
                oldOffers.push_back(i);
        for (int i = 0; i < static_cast<int>(next.size()); ++i)
            if (next[i].path.empty())
                newOffers.push_back(i);
        if (oldOffers.size() == newOffers.size()) {
            std::optional<int> movedStoreIndex;
            for (std::size_t n = 0; n < oldOffers.size(); ++n) {
                next[newOffers[n]] = laneLists[k][oldOffers[n]];
                if (store.shows(k, oldOffers[n]))
                    movedStoreIndex = newOffers[n];
            }
            if (movedStoreIndex)
                store.index = *movedStoreIndex;
        }
        laneLists[k] = std::move(next);
    }
    rowsMerged = wanted;
    rowsDirty = true;

    if (cursorRecord) {
        const int row = findRow(*cursorRecord, false);
        cursor = row < 0 ? 0 : row;
    }
    if (!lassoRecords.empty()) {
        std::set<int> found;
        for (const auto& record : lassoRecords)
            if (const int row = findRow(record, false); row >= 0)
                found.insert(row);
        if (found.empty())
            lasso.reset();
        else
            lasso = std::move(found);
    }
    return true;
}

// --- Lists from the feed -------------------------------------------------------------------------------------------

void LibraryViewModel::setLaneList(int listLane, EntryList&& list)
{
    listLane = clampLane(listLane);
    listsReceived = true;
    if (baseTaken) {
        baseLists[listLane] = list;
        if (rowsMerged)
            list = collapseArticulationRows(list);
    }
    if (mapGroupOf(listLane) != mapGroup()) {
        laneLists[listLane] = std::move(list);
        commit();
        return;
    }

    const LibraryRowRef cursorRow = rowAt(cursor);
    const bool cursorHadEntry = cursor >= 0 && cursor < static_cast<int>(rows.size());
    std::string name, path;
    std::optional<std::int64_t> articulation;
    if (cursorHadEntry) {
        const QubEntry& entry = rowEntries[cursor];
        name = entry.name;
        path = entry.path;
        articulation = entry.articulation;
    }
    laneLists[listLane] = std::move(list);
    rowsDirty = true;

    int index = cursorRow.index;
    if (cursorHadEntry && cursorRow.lane == listLane) {
        const auto& entries = laneLists[listLane];
        const auto same = std::find_if(entries.begin(), entries.end(), [&](const QubEntry& entry) {
            return entry.name == name && entry.path == path && entry.articulation == articulation;
        });
        if (same != entries.end())
            index = static_cast<int>(same - entries.begin());
        else
            index = entries.empty() ? -1 : 0;
    }
    lasso.reset();
    const int row = rowIndexOf(cursorRow.lane, index);
    cursor = row < 0 ? 0 : row;
    commit();
}

bool LibraryViewModel::setCommunityList(int listLane, EntryList&& list)
{
    listLane = clampLane(listLane);
    for (QubEntry& entry : list)
        entry.isCommunity = true;
    if (list == communityLists[listLane])
        return false;
    communityLists[listLane] = std::move(list);
    notifyOrDefer();
    return true;
}

void LibraryViewModel::setMapReady(bool ready)
{
    const bool changedHere = mapReady != ready;
    mapReady = ready;
    const bool changedInPeer = peer != nullptr && peer->mapReady != ready;
    if (peer != nullptr)
        peer->mapReady = ready;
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
    if (holdDepth > 0)
        --holdDepth;
    if (holdDepth == 0 && notifyPending) {
        notifyPending = false;
        if (onChanged)
            onChanged();
    }
}

// --- Navigation and selection --------------------------------------------------------------------------------------

void LibraryViewModel::setLane(int newLane, bool keepMap)
{
    newLane = clampLane(newLane);
    if (newLane == lane)
        return;
    const int oldGroup = groupHeld ? heldGroup : mapGroupOf(lane);
    const int newGroup = groupHeld ? heldGroup : mapGroupOf(newLane);
    lane = newLane;
    if (oldGroup != newGroup) {
        if (!keepMap)
            ++mapGeneration;
        if (keepMap || selectionPinned) {
            heldGroup = oldGroup;
            groupHeld = true;
        } else {
            cursor = 0;
            lasso.reset();
        }
    }
    const bool reset = !keepMap && !selectionPinned;
    rebuild(reset, reset);
}

void LibraryViewModel::setLaneResetMap(int newLane)
{
    newLane = clampLane(newLane);
    if (newLane == lane)
        return;
    ++mapGeneration;
    lane = newLane;
    cursor = 0;
    lasso.reset();
    rebuild(true, true);
}

void LibraryViewModel::setMapGroup(int group)
{
    group = std::clamp(group, 0, mapGroupCount - 1);
    const bool wasHeld = groupHeld;
    groupHeld = true;
    if (wasHeld && group == heldGroup && group == rowsGroup)
        return;
    heldGroup = group;
    cursor = 0;
    lasso.reset();
    rebuild(true, true);
}

void LibraryViewModel::holdGroupOfLane(int ofLane)
{
    const int target = ofLane >= laneCount ? cymbalMapGroup : ofLane < 1 ? 0 : mapGroupOf(ofLane);
    if (target == mapGroup())
        return;
    heldGroup = target;
    groupHeld = true;
    rowsDirty = true;
    lasso.reset();
    lassoCapture.reset();
}

void LibraryViewModel::setMode(std::string newMode)
{
    if (!isValidMode(newMode) || newMode == mode)
        return;
    mode = std::move(newMode);
    if (onModeChanged)
        onModeChanged(mode);
    rebuild(false, false);
}

void LibraryViewModel::setSearchText(std::string&& text)
{
    if (text == searchText)
        return;
    searchText = std::move(text);
    rebuild(false, false);
}

void LibraryViewModel::select(const std::string& path, std::optional<std::int64_t> articulation,
                              bool keepArticulation)
{
    selectionPinned = true;
    scrollOnReveal = false;
    if (path.empty()) {
        selection.reset();
        revealPending = false;
        cursor = -1;
    } else {
        const bool samePath = selection && selection->path == path;
        const int selectionLane = samePath ? selection->lane : lane;
        if (samePath && !articulation && keepArticulation)
            articulation = selection->articulation;
        selection = LibrarySelection{.lane = selectionLane, .path = path, .articulation = articulation};
        revealPending = true;
        refind();
    }
    lasso.reset();
    lassoCapture.reset();
    pushToPeer();
    commit();
}

void LibraryViewModel::noteLoaded(int loadedLane, const std::string& path, std::optional<std::int64_t> articulation,
                                  std::optional<SetIdentity> id)
{
    if (path.empty())
        return;
    const int clamped = clampLane(loadedLane);
    const auto foundLane = findLaneOf(clamped, path, articulation, id);
    const LibrarySelection notice{
        .lane = foundLane.value_or(clamped), .path = path, .articulation = articulation, .id = id};

    const bool repeats = lastLoadNotice && *lastLoadNotice == notice;
    const bool reveals = !repeats || loadedPath == path || (revealPending && selection && selection->path == path);

    loadedPath.clear();
    lastLoadNotice = notice;
    selection = notice;
    loadedSelection = LibrarySelection{.lane = clamped, .path = path, .articulation = articulation, .id = id};
    if (reveals && !foundLane)
        holdGroupOfLane(clamped);
    revealPending = reveals;
    scrollOnReveal = false;
    refind();
    pushToPeer();
    commit();
}

void LibraryViewModel::setLoadedPath(const std::string& path)
{
    loadedPath = path;
    if (peer != nullptr)
        peer->loadedPath = path;
}

void LibraryViewModel::refind()
{
    if (selection)
        cursor = findRow(*selection, selectionPinned);
    else if (selectionPinned)
        cursor = -1;
    rebuildLassoFromCapture();
}

void LibraryViewModel::rebuildLassoFromCapture()
{
    if (!lassoCapture)
        return;
    std::set<int> found;
    for (const auto& record : *lassoCapture)
        if (const int row = findRow(record, false); row >= 0)
            found.insert(row);
    lasso = std::move(found);
}

void LibraryViewModel::rebuild(bool resetSelection, bool captureLasso)
{
    if (resetSelection) {
        revealPending = false;
        scrollOnReveal = false;
    }
    if (resetSelection || (!selection && !selectionPinned))
        selection = selectionOfRow(cursor);
    if (captureLasso) {
        lassoCapture.reset();
        if (lasso) {
            std::vector<LibrarySelection> records;
            for (const int row : *lasso)
                if (auto record = selectionOfRow(row))
                    records.push_back(std::move(*record));
            lassoCapture = std::move(records);
        }
    }
    pushToPeer();
    commit();
    if (onRebuilt)
        onRebuilt();
}

void LibraryViewModel::commit()
{
    applyMerge();
    rowsDirty = true;
    rankHintDone = false;
    if (peer != nullptr || revealPending || lastLoadNotice || selectionPinned)
        refind();
    if (reveal() && peer != nullptr)
        pushToPeer();
    notifyOrDefer();
}

void LibraryViewModel::notifyOrDefer()
{
    if (holdDepth < 1) {
        if (onChanged)
            onChanged();
    } else {
        notifyPending = true;
    }
}

bool LibraryViewModel::reveal()
{
    if (!revealPending || mode == "browser" || !selection)
        return false;

    const bool strict = selectionPinned;
    const bool byIdentityToo = !selection->path.empty() && selection->id.has_value();
    auto findIn = [&](int inLane) {
        int index = findEntry(laneLists[inLane], *selection, strict, false);
        if (index < 0 && byIdentityToo)
            index = findEntry(laneLists[inLane], *selection, strict, true);
        return index;
    };

    int foundLane = -1, foundIndex = -1;
    const int start = clampLane(selection->lane);
    for (int pass = 0; pass < 2 && foundLane < 0; ++pass) {
        if (pass == 1 && !byIdentityToo)
            break;
        for (int k = 0; k < laneCount; ++k) {
            const int tried = (start + k) % laneCount;
            if (const int index = findEntry(laneLists[tried], *selection, strict, pass == 1); index >= 0) {
                foundLane = tried;
                foundIndex = index;
                break;
            }
        }
    }
    if (foundLane < 0)
        return false;

    if (laneLists[foundLane][foundIndex].isArticulationRow) {
        const int primary = primaryLane();
        if (const int index = findIn(primary); index >= 0 && laneLists[primary][index].isArticulationRow) {
            foundLane = primary;
            foundIndex = index;
        }
    }

    selection->lane = foundLane;
    const bool groupChanged = mapGroup() != mapGroupOf(foundLane);
    if (groupChanged) {
        heldGroup = mapGroupOf(foundLane);
        groupHeld = true;
        rowsDirty = true;
    }
    refind();

    const QubEntry& entry = laneLists[foundLane][foundIndex];
    if (!matchesQuery(entry.name, searchText) && !matchesQuery(fileNameOf(entry.path), searchText))
        searchText.clear();
    if (favouritesOnly && !entry.favourite)
        favouritesOnly = false;

    const int currentChips = chipGroupOf(lane);
    const int selected = chipMasks[currentChips] & allChipsMask;
    const bool someChips = selected != 0 && selected != allChipsMask;
    if (someChips && (chipGroupOf(foundLane) != currentChips || (entry.tags & selected) == 0)) {
        chipMasks[currentChips] = 0;
        if (onChipMaskChanged)
            onChipMaskChanged(currentChips, 0);
    }

    if (groupChanged || (lasso && !lasso->contains(cursor))) {
        lasso.reset();
        lassoCapture.reset();
    }
    revealPending = false;
    ++revealCount;
    if (scrollOnReveal)
        scrollRevealCount = revealCount;
    scrollOnReveal = false;
    return true;
}

void LibraryViewModel::pushToPeer()
{
    if (peer == nullptr)
        return;
    LibraryViewModel& other = *peer;
    const bool modeDiffered = other.mode != mode;
    other.lane = lane;
    other.heldGroup = heldGroup;
    other.groupHeld = groupHeld;
    other.mapGeneration = mapGeneration;
    other.searchText = searchText;
    other.favouritesOnly = favouritesOnly;
    other.chipMasks = chipMasks;
    other.mode = mode;
    other.mapReady = mapReady;
    other.selection = selection;
    other.selectionPinned = selectionPinned;
    other.lastLoadNotice = lastLoadNotice;
    other.loadedSelection = loadedSelection;
    other.lassoCapture = lassoCapture;
    other.loadedPath = loadedPath;
    other.revealPending = revealPending;
    other.revealCount = revealCount;
    other.scrollOnReveal = scrollOnReveal;
    other.scrollRevealCount = scrollRevealCount;

    other.lasso.reset();
    other.cursor = -1;
    other.rowsDirty = true;
    if (other.selection)
        other.cursor = other.findRow(*other.selection, other.selectionPinned);
    other.rebuildLassoFromCapture();
    if (modeDiffered && other.onModeChanged)
        other.onModeChanged(other.mode);
    other.commit();
}

// --- Accessors -----------------------------------------------------------------------------------------------------

const LibraryViewModel::EntryList& LibraryViewModel::laneList(int ofLane) const
{
    return laneLists[clampLane(ofLane)];
}

int LibraryViewModel::mapGroup() const
{
    return groupHeld ? heldGroup : mapGroupOf(lane);
}

bool LibraryViewModel::isLaneInShownGroup(int ofLane) const
{
    return mapGroupOf(ofLane) == mapGroup();
}

int LibraryViewModel::primaryLane() const
{
    return mapGroupOf(lane) == mapGroup() ? lane : primaryLaneOf(mapGroup());
}

int LibraryViewModel::chipMask() const
{
    return chipMasks[chipGroupOf(lane)];
}

} // namespace bt6::ui::library
