#pragma once

#include "ui/library/model/LibraryCurrentList.h"
#include "ui/library/model/LibraryLaneLists.h"
#include "ui/library/model/LibraryPeerState.h"
#include "ui/library/model/LibrarySelection.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace bt6::ui::library {

/// The library model's queries over its current list: addressing its rows, the filters, the map's queries, and
/// finding a selected set again after the lists changed. It reads the lane lists and the shared state and brings the
/// current list up to date before every read of it; it changes nothing else. Message thread.
class LibraryRowWalk {
public:
    using EntryList = LibraryLaneLists::EntryList;

    /// `sameFile` confirms identity matches of non-v6 sets; it may be empty. `singleLaneMode` is the owner's: loads go
    /// to the current lane, not to a row's own.
    LibraryRowWalk(const LibraryLaneLists& lanes, const LibraryPeerState& shared, LibraryCurrentList& current,
                   const LibraryLaneLists::SameFile& sameFile, const bool& singleLaneMode)
        : lanes(lanes), shared(shared), current(current), sameFile(sameFile), singleLaneMode(singleLaneMode)
    {
    }

    /// Whole-set rows of the shown group's lanes in lane order, then the articulation rows of the primary lane.
    void ensureRows();
    /// For a row outside the list, {current lane, row}.
    LibraryRowRef rowAt(int row);
    /// -1 when the lane is not shown or the entry has no row.
    int rowIndexOf(int lane, int index);
    /// Null when the cursor names no entry. Valid until the lists change.
    const QubEntry* currentEntry();
    std::optional<LibrarySelection> selectionOfRow(int row);

    /// Search, favourites and chips.
    bool passesFilters(const QubEntry& entry, int entryLane) const;
    /// The rows that pass the filters and, while a lasso is engaged, lie in it; a set that both the ride and the
    /// crash list once: on the lane that its name calls it where loads go to a row's own lane, else on the current
    /// lane where that is one of the two, else on the ride.
    std::vector<int> visibleRows();
    /// The packed row of the nearest shown dot strictly within the distance, or `LibraryRowRef::none`; a cymbal dot
    /// gives the copy that `visibleRows` shows.
    std::uint64_t nearestMapRow(double x, double y, double maxDistanceSquared);
    /// The rows whose dots lie in the rectangle and pass the filters.
    std::set<int> rowsInRect(double x0, double y0, double x1, double y1);
    /// Packed rows into the community lists; none while a lasso is engaged.
    std::vector<std::uint64_t> communityDots() const;
    const QubEntry* communityEntryAt(std::uint64_t packed) const;

    int findEntry(const EntryList& list, const LibrarySelection& record, bool strict, bool byIdentity) const;
    std::optional<int> findLaneOf(int lane, const std::string& path, std::optional<std::int64_t> articulation,
                                  const std::optional<SetIdentity>& id) const;
    int findRow(const LibrarySelection& record, bool strict);
    int laneGroupOfPath(const std::string& path) const;
    /// Changes when the shown rows, their names or their percentages do.
    std::uint64_t listSignature();

private:
    /// Of the ride and the crash, the lane on which a cymbal set that both list is shown: on the lane that its name or
    /// file calls it where loads go to a row's own lane, so that it loads where the user expects it; any other set,
    /// and every set where loads go to the current lane, on the current lane where that is one of the two, else on the
    /// ride.
    int cymbalLaneOf(const QubEntry& entry) const;
    /// The shown copy of a ride or crash row that both lists hold; any other row as it is.
    LibraryRowRef shownCymbalCopy(LibraryRowRef ref) const;

    const LibraryLaneLists& lanes;
    const LibraryPeerState& shared;
    LibraryCurrentList& current;
    const LibraryLaneLists::SameFile& sameFile;
    const bool& singleLaneMode;
};

} // namespace bt6::ui::library
