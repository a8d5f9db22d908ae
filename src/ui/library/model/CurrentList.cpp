// The current list of the library model: building and addressing it, its filters, the map's queries, and finding a
// selected set again after the lists changed.

#include "ui/library/model/LibraryViewModel.h"

#include "core/bytes/Fnv1a.h"

#include <tuple>

namespace bt6::ui::library {
namespace {

constexpr std::uint64_t listSignatureStart = 0x14650fb0739d0383;

/// Asked of sets that are not version-6 sets, whose identity alone does not prove them the same file.
constexpr int maxSameFileQuestions = 4;

/// How many path components, counted from the end, two paths share.
int trailingComponentsInCommon(std::string_view a, std::string_view b)
{
    auto lastComponent = [](std::string_view& path) {
        const auto separator = path.find_last_of("/\\");
        const auto component = separator == std::string_view::npos ? path : path.substr(separator + 1);
        path = separator == std::string_view::npos ? std::string_view{} : path.substr(0, separator);
        return component;
    };
    int count = 0;
    while (!a.empty() && !b.empty()) {
        if (lastComponent(a) != lastComponent(b))
            break;
        ++count;
    }
    return count;
}

} // namespace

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
        for (int i = 0; i < static_cast<int>(laneLists[k].size()); ++i)
            if (!laneLists[k][i].isArticulationRow) {
                rows.push_back({k, i});
                rowEntries.push_back(laneLists[k][i]);
            }
    }
    const int primary = primaryLane();
    for (int i = 0; i < static_cast<int>(laneLists[primary].size()); ++i)
        if (laneLists[primary][i].isArticulationRow) {
            rows.push_back({primary, i});
            rowEntries.push_back(laneLists[primary][i]);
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
    return {shared.lane, row};
}

int LibraryViewModel::rowIndexOf(int ofLane, int index)
{
    if (!isLane(ofLane) || mapGroupOf(ofLane) != mapGroup() || index < 0 ||
        index >= static_cast<int>(laneLists[ofLane].size()))
        return -1;
    ensureRows();
    const auto found = std::find(rows.begin(), rows.end(), LibraryRowRef{ofLane, index});
    return found == rows.end() ? -1 : static_cast<int>(found - rows.begin());
}

const QubEntry* LibraryViewModel::currentEntry()
{
    ensureRows();
    return cursor >= 0 && cursor < static_cast<int>(rowEntries.size()) ? &rowEntries[cursor] : nullptr;
}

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
    const auto key = [this](int row) {
        const QubEntry& entry = rowEntries[row];
        return std::tuple(entry.path, entry.articulation, entry.isArticulationRow);
    };
    std::set<std::tuple<std::string, std::optional<std::int64_t>, bool>> keptCymbals;
    for (int row = 0; row < static_cast<int>(rows.size()); ++row)
        if (rows[row].lane == keptCymbalLane && !rowEntries[row].path.empty())
            keptCymbals.insert(key(row));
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

std::uint64_t LibraryViewModel::nearestMapRow(double x, double y, double maxDistanceSquared)
{
    ensureRows();
    const LibraryRowRef cursorRow =
        cursor >= 0 && cursor < static_cast<int>(rows.size()) ? rows[cursor] : LibraryRowRef{-1, -1};

    std::uint64_t best = LibraryRowRef::none;
    double bestDistance = maxDistanceSquared;
    int bestPriority = -1;
    for (int k = 0; k < laneCount; ++k) {
        const bool shown = isLaneInShownGroup(k);
        for (int i = 0; i < static_cast<int>(laneLists[k].size()); ++i) {
            const QubEntry& entry = laneLists[k][i];
            if (!entry.hasMapPoint || !passesFilters(entry, k))
                continue;
            const double dx = entry.mapX - x, dy = entry.mapY - y;
            const double distance = dx * dx + dy * dy;
            const int priority = !shown ? 0 : cursorRow == LibraryRowRef{k, i} ? 2 : 1;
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
    if (inside.empty())
        lasso.reset();
    else
        lasso = std::move(inside);
    rebuild(false, true);
}

std::vector<std::uint64_t> LibraryViewModel::communityDots()
{
    std::vector<std::uint64_t> dots;
    if (lasso)
        return dots;
    for (int k = 0; k < laneCount; ++k) {
        if (!isLaneInShownGroup(k))
            continue;
        for (int i = 0; i < static_cast<int>(communityLists[k].size()); ++i)
            if (passesFilters(communityLists[k][i], k))
                dots.push_back(LibraryRowRef{k, i}.packed());
    }
    return dots;
}

const QubEntry* LibraryViewModel::communityEntryAt(std::uint64_t packed) const
{
    const auto ref = LibraryRowRef::unpack(packed);
    if (!isLane(ref.lane) || ref.index < 0 || ref.index >= static_cast<int>(communityLists[ref.lane].size()))
        return nullptr;
    return &communityLists[ref.lane][ref.index];
}

int LibraryViewModel::findEntry(const EntryList& list, const LibrarySelection& record, bool strict,
                                bool byIdentity) const
{
    if (byIdentity) {
        if (!record.id)
            return -1;
        int bestCount = -1, questions = 0;
        const std::string* taken = nullptr;
        for (const QubEntry& entry : list) {
            if (entry.path.empty() || entry.id != record.id)
                continue;
            const int count = trailingComponentsInCommon(record.path, entry.path);
            if (count <= bestCount)
                continue;
            bool same = entry.isVersion6;
            if (!same && isSameFile && questions < maxSameFileQuestions) {
                ++questions;
                same = isSameFile(record.path, entry.path);
            }
            if (same) {
                bestCount = count;
                taken = &entry.path;
            }
        }
        if (taken == nullptr)
            return -1;
        LibrarySelection moved = record;
        moved.path = *taken;
        return findEntry(list, moved, strict, false);
    }

    int first = -1, last = -1, fallback = -1;
    bool ambiguous = false;
    std::optional<std::int64_t> agreed;
    for (int i = 0; i < static_cast<int>(list.size()); ++i) {
        const QubEntry& entry = list[i];
        const bool candidate = !record.path.empty()
                                   ? entry.path == record.path
                                   : entry.path.empty() && entry.name == record.name && entry.storeId == record.storeId;
        if (!candidate)
            continue;
        if (record.articulation && entry.articulation != record.articulation) {
            if (!entry.articulation)
                fallback = i;
            continue;
        }
        if (first < 0)
            agreed = entry.articulation;
        else if (entry.articulation != agreed)
            ambiguous = true;
        if (first < 0)
            first = i;
        last = i;
    }
    if (first >= 0) {
        if (!strict || record.articulation)
            return first;
        return ambiguous ? -1 : last;
    }
    return fallback;
}

std::optional<int> LibraryViewModel::findLaneOf(int fromLane, const std::string& path,
                                                std::optional<std::int64_t> articulation,
                                                const std::optional<SetIdentity>& id) const
{
    const LibrarySelection record{.lane = fromLane, .path = path, .articulation = articulation, .id = id};
    const int start = clampLane(fromLane);
    for (int k = 0; k < laneCount; ++k)
        if (findEntry(laneLists[(start + k) % laneCount], record, false, false) >= 0)
            return (start + k) % laneCount;
    if (!path.empty() && id)
        for (int k = 0; k < laneCount; ++k)
            if (findEntry(laneLists[(start + k) % laneCount], record, false, true) >= 0)
                return (start + k) % laneCount;
    return std::nullopt;
}

int LibraryViewModel::findRow(const LibrarySelection& record, bool strict)
{
    const int recordLane = clampLane(record.lane);
    int index = findEntry(laneLists[recordLane], record, strict, false);
    if (index < 0 && !record.path.empty() && record.id)
        index = findEntry(laneLists[recordLane], record, strict, true);
    return rowIndexOf(recordLane, index);
}

int LibraryViewModel::laneGroupOfPath(const std::string& path) const
{
    if (path.empty())
        return otherChipGroup;
    for (int k = 0; k < laneCount; ++k)
        for (const QubEntry& entry : laneLists[k])
            if (entry.path == path && !entry.isArticulationRow && !entry.isUninstalledOffer())
                return chipGroupOf(k);
    return otherChipGroup;
}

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
