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
    for (int k = 0; k < core::laneCount; ++k) {
        if (mapGroupOf(k) != group)
            continue;
        for (int i = 0; i < static_cast<int>(lists[k].size()); ++i)
            if (!lists[k][i].isArticulationRow) {
                rows.push_back({k, i});
                entries.push_back(lists[k][i]);
            }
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
    if (lasso)
        for (const int row : *lasso)
            if (auto record = selectionOf(row))
                records.push_back(std::move(*record));
    return records;
}

} // namespace bt6::ui::library
