/*
 * Keeps the shown lists in step with their unmerged base and finds a recorded set in them again
 * after they changed. Feed lists enter through `replace`, and `remerge` rebuilds what is shown
 * from the base, so `takeBase` has to come first. The searches all end in `findEntry`, which works
 * on one list; `findInLane` and `firstListing` decide which lanes are tried and when identity
 * takes over from the path.
 */
#include "ui/library/model/LibraryLaneLists.h"

#include "ui/library/model/ArticulationRows.h"

#include <set>
#include <string_view>

namespace bt6::ui::library {
namespace {

/// Asked of sets that are not version-6 sets, whose identity alone does not prove them the same file.
constexpr int maxSameFileQuestions = 4;

/// How many path components, counted from the end, two paths share.
int trailingComponentsInCommon(std::string_view a, std::string_view b)
{
    // Cuts the last component off the view it is given and returns it, so repeated calls walk
    // towards the root. "D:/a/kits/x.wav" and "E:\b\kits\x.wav" share "x.wav" and "kits" and then
    // differ, which counts 2.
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

std::vector<int> offerIndices(const std::vector<QubEntry>& list)
{
    std::vector<int> offers;
    for (int i = 0; i < static_cast<int>(list.size()); ++i)
        if (list[i].path.empty())
            offers.push_back(i);
    return offers;
}

} // namespace

bool LibraryLaneLists::takeBase()
{
    // A later copy could pick up rows that are already merged, and the unmerged ones would be
    // lost.
    if (baseTaken)
        return false;
    base = shown;
    baseTaken = true;
    return true;
}

bool LibraryLaneLists::mergeWanted(bool singleLaneMode, int lane) const
{
    return baseTaken && singleLaneMode && (lane == core::Lane::Hat || lane == core::Lane::Toms);
}

std::optional<int> LibraryLaneLists::remerge(bool merge, std::optional<LibraryRowRef> storeRow)
{
    std::optional<int> movedStoreIndex;
    for (int k = 0; k < core::laneCount; ++k) {
        EntryList next = merge ? collapseArticulationRows(base[k]) : base[k];
        const auto oldOffers = offerIndices(shown[k]), newOffers = offerIndices(next);
        // Offers are paired by their position among the offers, the first with the first and so
        // on. That holds only while both lists have equally many; otherwise the base's offers stay
        // and no moved index is reported for this lane.
        if (oldOffers.size() == newOffers.size())
            for (std::size_t n = 0; n < oldOffers.size(); ++n) {
                // The shown offer carries the current purchase state, so it overwrites the copy
                // from the base. If `storeRow` was index 5 and its partner in the new list is 3, 3
                // is returned.
                next[newOffers[n]] = shown[k][oldOffers[n]];
                if (storeRow && *storeRow == LibraryRowRef{k, oldOffers[n]})
                    movedStoreIndex = newOffers[n];
            }
        shown[k] = std::move(next);
    }
    merged = merge;
    return movedStoreIndex;
}

void LibraryLaneLists::replace(int lane, EntryList&& list)
{
    if (baseTaken) {
        // The base takes its copy before the list is collapsed, so that a later `remerge` can
        // split the rows again.
        base[lane] = list;
        if (merged)
            list = collapseArticulationRows(list);
    }
    shown[lane] = std::move(list);
}

bool LibraryLaneLists::replaceCommunity(int lane, EntryList&& list)
{
    // Marking comes before the comparison because the stored entries are already marked.
    for (QubEntry& entry : list)
        entry.isCommunity = true;
    if (list == community[lane])
        return false;
    community[lane] = std::move(list);
    return true;
}

void LibraryLaneLists::setFavourite(const std::string& path, bool favourite)
{
    // The base is updated too, or the next `remerge` would bring the old mark back.
    for (auto* lists : {&shown, &base})
        for (EntryList& list : *lists)
            for (QubEntry& entry : list)
                if (entry.path == path)
                    entry.favourite = favourite;
}

// The pointer refers into a shown list and lasts only until that list is replaced or rebuilt.
const QubEntry* LibraryLaneLists::findByPath(const std::string& path) const
{
    for (const EntryList& list : shown)
        for (const QubEntry& entry : list)
            if (entry.path == path)
                return &entry;
    return nullptr;
}

const QubEntry* LibraryLaneLists::communityEntryAt(LibraryRowRef row) const
{
    if (!core::isLane(row.lane) || row.index < 0 || row.index >= static_cast<int>(community[row.lane].size()))
        return nullptr;
    return &community[row.lane][row.index];
}

int LibraryLaneLists::chipGroupOfPath(const std::string& path) const
{
    if (path.empty())
        return otherChipGroup;
    for (int k = 0; k < core::laneCount; ++k)
        for (const QubEntry& entry : shown[k])
            if (entry.path == path && !entry.isArticulationRow && !entry.isUninstalledOffer())
                return chipGroupOf(k);
    return otherChipGroup;
}

std::size_t LibraryLaneLists::setCount() const
{
    // A ride or crash set sits in both cymbal lanes and an articulation row shares its set's file, so files are
    // counted once; rows without a file (store offers) each count.
    std::set<std::string> files;
    std::size_t withoutFile = 0;
    for (const EntryList& list : shown)
        for (const QubEntry& entry : list) {
            if (entry.path.empty())
                ++withoutFile;
            else
                files.insert(entry.path);
        }
    // One crash set listed in both cymbal lanes plus two offers gives 1 + 2 = 3.
    return files.size() + withoutFile;
}

int LibraryLaneLists::findEntry(const EntryList& list, const LibrarySelection& record, bool strict, bool byIdentity,
                                const SameFile& sameFile)
{
    // Identity only picks a path: among entries with the record's id, the one whose path shares
    // the most trailing components. The path search below then chooses the row, so the
    // articulation rules are the same either way.
    if (byIdentity) {
        if (!record.id)
            return -1;
        int bestCount = -1, questions = 0;
        const std::string* taken = nullptr;
        for (const QubEntry& entry : list) {
            if (entry.path.empty() || entry.id != record.id)
                continue;
            const int count = trailingComponentsInCommon(record.path, entry.path);
            // Skipping here, before `sameFile` is asked, saves questions for better candidates. As
            // the count starts at -1, a path with nothing in common can still be taken, and on a
            // tie the earlier entry stays.
            if (count <= bestCount)
                continue;
            bool same = entry.isVersion6;
            // Without a `sameFile` function, or once the questions are used up, only version-6
            // entries can still match.
            if (!same && sameFile && questions < maxSameFileQuestions) {
                ++questions;
                same = sameFile(record.path, entry.path);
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
        // Passing false for `byIdentity` ends the recursion after this one step.
        return findEntry(list, moved, strict, false, sameFile);
    }

    int first = -1, last = -1, fallback = -1;
    bool ambiguous = false;
    std::optional<std::int64_t> agreed;
    for (int i = 0; i < static_cast<int>(list.size()); ++i) {
        const QubEntry& entry = list[i];
        // A record without a path can only be an offer, recognised by its name and store id
        // together.
        const bool candidate = !record.path.empty()
                                   ? entry.path == record.path
                                   : entry.path.empty() && entry.name == record.name && entry.storeId == record.storeId;
        if (!candidate)
            continue;
        // A row without an articulation is kept as a substitute for a missing one. For
        // articulation 38, rows with none, 36 and 38 give index 2; with only none and 36 they give
        // index 0.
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
        // If a record names no articulation and its file has rows 36 and 38 at indices 2 and 3, a
        // loose search returns 2 and a strict one -1. When the rows agree, strict returns the last
        // of them.
        if (!strict || record.articulation)
            return first;
        return ambiguous ? -1 : last;
    }
    return fallback;
}

int LibraryLaneLists::findInLane(int lane, const LibrarySelection& record, bool strict, const SameFile& sameFile) const
{
    const auto& list = shown[clampLane(lane)];
    const int index = findEntry(list, record, strict, false, sameFile);
    // Identity is tried only for a record that has both a path and an id; an offer is never looked
    // up that way.
    if (index >= 0 || record.path.empty() || !record.id)
        return index;
    return findEntry(list, record, strict, true, sameFile);
}

std::optional<LibraryRowRef> LibraryLaneLists::firstListing(const LibrarySelection& record, bool strict,
                                                            const SameFile& sameFile) const
{
    const bool byIdentityToo = !record.path.empty() && record.id.has_value();
    const int start = clampLane(record.lane);
    // The first pass goes by path through all lanes, so an exact path in a distant lane beats an
    // identity match in the record's own. Starting at lane 4, the order is 4, 5, 0, 1, 2, 3.
    for (int pass = 0; pass < (byIdentityToo ? 2 : 1); ++pass)
        for (int k = 0; k < core::laneCount; ++k) {
            const int tried = (start + k) % core::laneCount;
            if (const int index = findEntry(shown[tried], record, strict, pass == 1, sameFile); index >= 0)
                return LibraryRowRef{tried, index};
        }
    return std::nullopt;
}

std::optional<LibraryRowRef> LibraryLaneLists::locate(const LibrarySelection& record, bool strict, int primaryLane,
                                                      const SameFile& sameFile) const
{
    auto found = firstListing(record, strict, sameFile);
    // The current list takes its articulation rows from the primary lane alone, so a reference
    // into another lane would have no row there.
    if (found && shown[found->lane][found->index].isArticulationRow)
        if (const int index = findInLane(primaryLane, record, strict, sameFile);
            index >= 0 && shown[primaryLane][index].isArticulationRow)
            found = LibraryRowRef{primaryLane, index};
    return found;
}

std::optional<int> LibraryLaneLists::findLaneOf(int fromLane, const std::string& path,
                                                std::optional<std::int64_t> articulation,
                                                const std::optional<SetIdentity>& id, const SameFile& sameFile) const
{
    const LibrarySelection record{.lane = fromLane, .path = path, .articulation = articulation, .id = id};
    // The loose search is enough here, because only the lane is returned and differing
    // articulations in it do not matter.
    if (const auto found = firstListing(record, false, sameFile))
        return found->lane;
    return std::nullopt;
}

} // namespace bt6::ui::library
