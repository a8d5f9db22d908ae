#pragma once

#include "ui/library/model/LibraryLanes.h"
#include "ui/library/model/LibrarySelection.h"
#include "ui/widgets/sets/QubEntry.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace bt6::ui::library {

/// Each lane's sets as the feed delivered them, the community entries of the map, and the merge rule of whole-kit
/// input: once a base is taken, the shown lists can be rebuilt from it with the rows of one file merged into one.
/// Finding a picked or loaded set in them again is here too. Message thread.
class LibraryLaneLists {
public:
    using EntryList = std::vector<QubEntry>;
    /// Whether two paths name the same file; asked about sets whose identity alone does not prove it.
    using SameFile = std::function<bool(const std::string&, const std::string&)>;

    std::array<EntryList, core::laneCount> shown;     ///< As displayed: merged while `merged` is set.
    std::array<EntryList, core::laneCount> community; ///< Community entries (map dots).
    std::array<EntryList, core::laneCount> base;      ///< Unmerged copies of the shown lists, once taken.
    bool baseTaken = false;
    bool merged = false;

    /// Once: keeps unmerged copies of the lists. False when they were taken before.
    bool takeBase();
    /// Whether the rows should be merged: only over a base, in whole-kit input, on the hi-hat or the toms.
    bool mergeWanted(bool singleLaneMode, int lane) const;
    /// Rebuilds the shown lists from the base, merged or as they are. Offers keep their purchase progress, so that a
    /// download survives the change; returns the new index of `storeRow` when that offer moved.
    std::optional<int> remerge(bool merge, std::optional<LibraryRowRef> storeRow);
    /// A lane's new list from the feed: kept as the base when one was taken, and shown merged while rows are merged.
    void replace(int lane, EntryList&& list);
    /// Marks the entries as community ones and replaces the lane's unless equal. True when replaced.
    bool replaceCommunity(int lane, EntryList&& list);
    /// On every copy of the file in the shown and the base lists.
    void setFavourite(const std::string& path, bool favourite);

    /// The first shown entry of the file, or null.
    const QubEntry* findByPath(const std::string& path) const;
    /// Null for a row outside the community lists.
    const QubEntry* communityEntryAt(LibraryRowRef row) const;
    /// The chip group of the first lane that lists the file as a whole set; 5 when none.
    int chipGroupOfPath(const std::string& path) const;
    /// Sound files, each counted once, and rows without a file (store offers), each counted.
    std::size_t setCount() const;

    /// Index in the list, or -1. By path (strict: articulations must agree) or by identity.
    static int findEntry(const EntryList& list, const LibrarySelection& record, bool strict, bool byIdentity,
                         const SameFile& sameFile);
    /// The record's entry in the lane's list, by path and then by identity; -1 when none.
    int findInLane(int lane, const LibrarySelection& record, bool strict, const SameFile& sameFile) const;
    /// Where the record's set is listed: in the first lane from the record's own on, by path in any lane before by
    /// identity. An articulation row is taken from `primaryLane` instead when that lane lists it as one too.
    std::optional<LibraryRowRef> locate(const LibrarySelection& record, bool strict, int primaryLane,
                                        const SameFile& sameFile) const;
    /// The first lane from `lane` on that lists the set, by path and then by identity.
    std::optional<int> findLaneOf(int lane, const std::string& path, std::optional<std::int64_t> articulation,
                                  const std::optional<SetIdentity>& id, const SameFile& sameFile) const;

private:
    /// In the first lane from the record's own on, by path in any lane before by identity.
    std::optional<LibraryRowRef> firstListing(const LibrarySelection& record, bool strict,
                                              const SameFile& sameFile) const;
};

} // namespace bt6::ui::library
