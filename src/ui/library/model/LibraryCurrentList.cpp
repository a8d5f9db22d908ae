/*
 * Builds the rows of the shown map group from the lane lists and turns them into records and back.
 * `ensure` fills `entries` and `rows` in step, so one index serves both. It leaves the cursor and
 * the lasso as they are, although a rebuild can renumber the rows under them. A row number is
 * therefore good for one build only, while a record from `selectionOf` can be looked up again in
 * the lane lists.
 */
#include "ui/library/model/LibraryCurrentList.h"

#include <algorithm>

namespace bt6::ui::library {

void LibraryCurrentList::ensure(const std::array<std::vector<QubEntry>, core::laneCount>& lists, int group, int lane,
                                int primaryLane)
{
    if (!dirty && builtGroup == group && builtLane == lane)
        return;
    entries.clear();
    rows.clear();
    // A group of several lanes merges their ranked lists by the similarity that the rows show, highest first; each
    // lane keeps its own order, and on a tie the earlier lane goes first.
    std::array<int, core::laneCount> next{};
    // Moves `next[k]` past articulation rows as a side effect, so it has to run before
    // `lists[k][next[k]]` is read.
    const auto nextWholeSet = [&](int k) {
        while (next[k] < static_cast<int>(lists[k].size()) && lists[k][next[k]].isArticulationRow)
            ++next[k];
        return next[k] < static_cast<int>(lists[k].size());
    };
    // With hi-hat 90, 40, ride 70 and crash 90, the rows become hi-hat 90, crash 90, ride 70,
    // hi-hat 40. The strict comparison lets the earlier lane win the tie, and the clamp to -1
    // makes all negative percentages equal.
    for (;;) {
        int best = -1;
        for (int k = 0; k < core::laneCount; ++k)
            if (mapGroupOf(k) == group && nextWholeSet(k)
                && (best < 0
                    || std::max(lists[k][next[k]].similarityPercent, -1)
                           > std::max(lists[best][next[best]].similarityPercent, -1)))
                best = k;
        if (best < 0)
            break;
        rows.push_back({best, next[best]});
        entries.push_back(lists[best][next[best]]);
        ++next[best];
    }
    for (int i = 0; i < static_cast<int>(lists[primaryLane].size()); ++i)
        if (lists[primaryLane][i].isArticulationRow) {
            rows.push_back({primaryLane, i});
            entries.push_back(lists[primaryLane][i]);
        }
    builtLane = lane;
    builtGroup = group;
    dirty = false;
}

int LibraryCurrentList::rowOf(LibraryRowRef ref) const
{
    const auto found = std::find(rows.begin(), rows.end(), ref);
    return found == rows.end() ? -1 : static_cast<int>(found - rows.begin());
}

std::optional<LibrarySelection> LibraryCurrentList::selectionOf(int row) const
{
    if (!contains(row))
        return std::nullopt;
    const QubEntry& entry = entries[row];
    return LibrarySelection{.lane = rows[row].lane,
                            .path = entry.path,
                            .articulation = entry.articulation,
                            .name = entry.name,
                            .storeId = entry.storeId};
}

std::vector<LibrarySelection> LibraryCurrentList::lassoRecords() const
{
    std::vector<LibrarySelection> records;
    // The set iterates in ascending order, and a lasso row that lies beyond the present list is
    // dropped.
    if (lasso)
        for (const int row : *lasso)
            if (auto record = selectionOf(row))
                records.push_back(std::move(*record));
    return records;
}

} // namespace bt6::ui::library
