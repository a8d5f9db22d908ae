// The current list of the library model: building and addressing it, its filters, the map's queries, and finding a
// selected set again after the lists changed.

#include "ui/library/model/LibraryViewModel.h"

#include "core/bytes/Fnv1a.h"

#include <tuple>

namespace bt6::ui::library {
namespace {

constexpr std::uint64_t listSignatureStart = 0x14650fb0739d0383;

} // namespace

// Builds the flat list behind the row numbers, again only if it is marked dirty or the lane or map
// group has changed. `rows` and `rowEntries` run in parallel, one index serving both. Changed lane
// lists are not noticed here, so whoever changes them must set `rowsDirty`.
void LibraryViewModel::ensureRows()
{
    const int group = mapGroup();
    if (!rowsDirty && rowsGroup == group && rowsLane == shared.lane)
        return;
    rowEntries.clear();
    rows.clear();
    for (int k = 0; k < laneCount; ++k) {
        if (mapGroupOf(k) != group)
            continue;
        for (int i = 0; i < static_cast<int>(lanes.shown[k].size()); ++i)
            if (!lanes.shown[k][i].isArticulationRow) {
                // Keeps the index within the lane's list, skipped entries included. If the primary
                // lane 0 holds a set, an articulation row and a set, the rows become {0,0}, {0,2}
                // and finally {0,1}.
                rows.push_back({k, i});
                rowEntries.push_back(lanes.shown[k][i]);
            }
    }
    // Articulation rows come from the primary lane alone and follow the ordinary rows of every
    // lane in the group.
    const int primary = primaryLane();
    for (int i = 0; i < static_cast<int>(lanes.shown[primary].size()); ++i)
        if (lanes.shown[primary][i].isArticulationRow) {
            rows.push_back({primary, i});
            rowEntries.push_back(lanes.shown[primary][i]);
        }
    rowsLane = shared.lane;
    rowsGroup = group;
    rowsDirty = false;
}

LibraryRowRef LibraryViewModel::rowAt(int row)
{
    ensureRows();
    if (row >= 0 && row < static_cast<int>(rows.size()))
        return rows[row];
    // A number outside the list is read as an index into the selected lane. It may lie outside
    // that lane too, so it needs a check before use.
    return {shared.lane, row};
}

// Reverse of rowAt(), by linear search. Gives -1 for a lane outside the current map group, an
// index out of range, or an articulation row of a lane other than the primary one, since such rows
// are not listed.
int LibraryViewModel::rowIndexOf(int ofLane, int index)
{
    if (!isLane(ofLane) || mapGroupOf(ofLane) != mapGroup() || index < 0 ||
        index >= static_cast<int>(lanes.shown[ofLane].size()))
        return -1;
    ensureRows();
    const auto found = std::find(rows.begin(), rows.end(), LibraryRowRef{ofLane, index});
    return found == rows.end() ? -1 : static_cast<int>(found - rows.begin());
}

// The pointer leads into `rowEntries` and is valid only until the rows are next rebuilt; copy the
// entry before calling anything that may do so.
const QubEntry* LibraryViewModel::currentEntry()
{
    ensureRows();
    return cursor >= 0 && cursor < static_cast<int>(rowEntries.size()) ? &rowEntries[cursor] : nullptr;
}

// Records what identifies the entry and not its row number, so that findRow() can look it up after
// the lists have changed.
std::optional<LibrarySelection> LibraryViewModel::selectionOfRow(int row)
{
    ensureRows();
    if (row < 0 || row >= static_cast<int>(rows.size()))
        return std::nullopt;
    const QubEntry& entry = rowEntries[row];
    return LibrarySelection{.lane = rows[row].lane,
                            .path = entry.path,
                            .articulation = entry.articulation,
                            .name = entry.name,
                            .storeId = entry.storeId};
}

bool LibraryViewModel::passesFilters(const QubEntry& entry, int entryLane) const
{
    return shared.filters.passes(entry, entryLane, shared.lane, primaryLane());
}

std::vector<int> LibraryViewModel::visibleRows()
{
    ensureRows();
    // Ride and crash share one drum class, so both lanes list the same sets; a list shows each of them once, as the
    // current lane's where that is one of the two.
    const int keptCymbalLane = shared.lane == Lane::Crash ? Lane::Crash : Lane::Ride;
    // Path alone would not do: two articulations of one file are different rows and must both
    // stay.
    const auto key = [this](int row) {
        const QubEntry& entry = rowEntries[row];
        return std::tuple(entry.path, entry.articulation, entry.isArticulationRow);
    };
    std::set<std::tuple<std::string, std::optional<std::int64_t>, bool>> keptCymbals;
    // Entries without a path are left out, as they would otherwise pass for copies of one another.
    for (int row = 0; row < static_cast<int>(rows.size()); ++row)
        if (rows[row].lane == keptCymbalLane && !rowEntries[row].path.empty())
            keptCymbals.insert(key(row));
    // With Crash selected, a set listed by both lanes stays as the Crash row and its Ride row
    // goes; with any other lane it is the reverse. A set that only one of them lists is not
    // affected.
    const auto isOtherCymbalCopy = [&](int row) {
        const int rowLane = rows[row].lane;
        return (rowLane == Lane::Ride || rowLane == Lane::Crash) && rowLane != keptCymbalLane &&
               keptCymbals.contains(key(row));
    };

    std::vector<int> visible;
    for (int row = 0; row < static_cast<int>(rows.size()); ++row)
        if (passesFilters(rowEntries[row], rows[row].lane) && (!lasso || lasso->contains(row)) &&
            !isOtherCymbalCopy(row))
            visible.push_back(row);
    return visible;
}

// Finds the nearest dot that passes the filters, searching the lanes outside the shown group as
// well. Returns the packed lane and index, or LibraryRowRef::none. Distances are compared squared,
// so the limit must be squared too.
std::uint64_t LibraryViewModel::nearestMapRow(double x, double y, double maxDistanceSquared)
{
    ensureRows();
    // Without a valid cursor this is {-1,-1}, which matches no entry.
    const LibraryRowRef cursorRow =
        cursor >= 0 && cursor < static_cast<int>(rows.size()) ? rows[cursor] : LibraryRowRef{-1, -1};

    std::uint64_t best = LibraryRowRef::none;
    double bestDistance = maxDistanceSquared;
    int bestPriority = -1;
    for (int k = 0; k < laneCount; ++k) {
        const bool shown = isLaneInShownGroup(k);
        for (int i = 0; i < static_cast<int>(lanes.shown[k].size()); ++i) {
            const QubEntry& entry = lanes.shown[k][i];
            if (!entry.hasMapPoint || !passesFilters(entry, k))
                continue;
            const double dx = entry.mapX - x, dy = entry.mapY - y;
            const double distance = dx * dx + dy * dy;
            // Breaks ties between dots at the same spot: the cursor's row beats other rows of the
            // shown group, which beat those of hidden lanes. Between equals, the one found first
            // stays.
            const int priority = !shown ? 0 : cursorRow == LibraryRowRef{k, i} ? 2 : 1;
            // Until a first dot is found, priority does not count; a dot exactly on the limit
            // would otherwise win against the starting -1. With a limit of 25, an offset of (3,3)
            // gives 18 and hits, while (3,4) gives 25 and misses.
            const bool better = best == LibraryRowRef::none
                                    ? distance < bestDistance
                                    : distance < bestDistance || (distance == bestDistance && priority > bestPriority);
            if (better) {
                best = LibraryRowRef{k, i}.packed();
                bestDistance = distance;
                bestPriority = priority;
            }
        }
    }
    return best;
}

// Expects x0 <= x1 and y0 <= y1, as the corners are not sorted here; dots on the border count as
// inside. The result holds row numbers, so it fits only the rows as they stand now.
void LibraryViewModel::lassoSelect(double x0, double y0, double x1, double y1)
{
    ensureRows();
    std::set<int> inside;
    for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
        const QubEntry& entry = rowEntries[row];
        if (entry.hasMapPoint && entry.mapX >= x0 && entry.mapX <= x1 && entry.mapY >= y0 && entry.mapY <= y1 &&
            passesFilters(entry, rows[row].lane))
            inside.insert(row);
    }
    // Nothing inside removes the lasso altogether, because an empty set would make visibleRows()
    // hide every row.
    if (inside.empty())
        lasso.reset();
    else
        lasso = std::move(inside);
    rebuild(false, true);
}

// The packed indices refer to `lanes.community`, not to the shown lists, so they must be resolved
// with communityEntryAt(). An active lasso hides all of these dots.
std::vector<std::uint64_t> LibraryViewModel::communityDots()
{
    std::vector<std::uint64_t> dots;
    if (lasso)
        return dots;
    for (int k = 0; k < laneCount; ++k) {
        if (!isLaneInShownGroup(k))
            continue;
        for (int i = 0; i < static_cast<int>(lanes.community[k].size()); ++i)
            if (passesFilters(lanes.community[k][i], k))
                dots.push_back(LibraryRowRef{k, i}.packed());
    }
    return dots;
}

const QubEntry* LibraryViewModel::communityEntryAt(std::uint64_t packed) const
{
    return lanes.communityEntryAt(LibraryRowRef::unpack(packed));
}

int LibraryViewModel::findEntry(const EntryList& list, const LibrarySelection& record, bool strict,
                                bool byIdentity) const
{
    return LibraryLaneLists::findEntry(list, record, strict, byIdentity, isSameFile);
}

std::optional<int> LibraryViewModel::findLaneOf(int fromLane, const std::string& path,
                                                std::optional<std::int64_t> articulation,
                                                const std::optional<SetIdentity>& id) const
{
    return lanes.findLaneOf(fromLane, path, articulation, id, isSameFile);
}

int LibraryViewModel::findRow(const LibrarySelection& record, bool strict)
{
    const int recordLane = clampLane(record.lane);
    int index = findEntry(lanes.shown[recordLane], record, strict, false);
    // Searches by identity only after the first search fails, and only if the record has both a
    // path and an id. A failure here leaves a negative index, which rowIndexOf() turns into -1.
    if (index < 0 && !record.path.empty() && record.id)
        index = findEntry(lanes.shown[recordLane], record, strict, true);
    return rowIndexOf(recordLane, index);
}

int LibraryViewModel::laneGroupOfPath(const std::string& path) const
{
    return lanes.chipGroupOfPath(path);
}

// Covers the map generation, the group, and each row's name and match in order, so reordering
// changes it as well. Other fields, such as favourites or tags, do not affect it.
std::uint64_t LibraryViewModel::listSignature()
{
    ensureRows();
    core::Fnv1a64 hash(listSignatureStart);
    hash.add(shared.mapGeneration).add(static_cast<std::int32_t>(mapGroup()));
    for (const QubEntry& entry : rowEntries)
        hash.addText(entry.name).add(entry.matchPercent);
    return hash.value();
}

} // namespace bt6::ui::library
