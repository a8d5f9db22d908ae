#pragma once

#include "ui/library/model/LibraryLanes.h"
#include "ui/library/model/LibrarySelection.h"
#include "ui/widgets/sets/QubEntry.h"

#include <array>
#include <optional>
#include <set>
#include <vector>

namespace bt6::ui::library {

/// The list that the library panes iterate: copies of the entries of the shown map group's lanes, where each one lies
/// in the lane lists, and the cursor and the lasso over its rows. Built again when the lane lists, the group or the
/// lane changed. Message thread.
class LibraryCurrentList {
public:
    std::vector<QubEntry> entries;       ///< One for each row.
    std::vector<LibraryRowRef> rows;     ///< The lane and index of each row's entry in the lane lists.
    bool dirty = true;                   ///< The lane lists changed since the rows were built.
    int builtGroup = -1, builtLane = -1; ///< What the rows were built for.
    int cursor = 0;                      ///< Index into `rows`; -1 for none.
    std::optional<std::set<int>> lasso;  ///< The rows picked with the map's lasso.

    /// Whole-set rows of the group's lanes, each lane's list merged into the others' by similarity percent (highest
    /// first, unknown last, lane order on ties), then the articulation rows of `primaryLane`. Nothing when the rows
    /// are current.
    void ensure(const std::array<std::vector<QubEntry>, core::laneCount>& lists, int group, int lane, int primaryLane);

    bool contains(int row) const noexcept { return row >= 0 && row < static_cast<int>(rows.size()); }
    /// The row of a lane-list entry; -1 when it has none.
    int rowOf(LibraryRowRef ref) const;
    /// The row as a record that survives list changes; none for a row outside the list.
    std::optional<LibrarySelection> selectionOf(int row) const;
    /// The lasso's rows as records, in row order; empty without a lasso.
    std::vector<LibrarySelection> lassoRecords() const;
};

} // namespace bt6::ui::library
