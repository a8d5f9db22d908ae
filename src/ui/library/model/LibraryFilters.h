#pragma once

#include "ui/library/model/LibraryLanes.h"
#include "ui/widgets/sets/QubEntry.h"

#include <array>
#include <optional>
#include <string>

namespace bt6::ui::library {

/// The filters of the ranked list and the map: the search text, the favourites-only switch and the chips that are on
/// in each chip group. Message thread.
struct LibraryFilters {
    std::string searchText;
    std::array<int, chipGroupCount> chipMasks{}; ///< Per chip group, the bits of the chips that are on.
    int allChipsMask = 63;
    bool favouritesOnly = false;

    /// Whether the query occurs in the text, ASCII letters compared without case; an empty query matches.
    static bool matchesQuery(const std::string& text, const std::string& query);

    /// The chip mask of the lane's chip group.
    int chipMask(int lane) const;

    /// Whether an entry of `entryLane` shows while `lane` is current: articulation rows only on `primaryLane`, then
    /// search, favourites and chips.
    bool passes(const QubEntry& entry, int entryLane, int lane, int primaryLane) const;

    /// Lifts what would hide an entry of `entryLane` that is being revealed while `lane` is current. Returns the chip
    /// group whose chips were cleared, if any.
    std::optional<int> uncover(const QubEntry& entry, int entryLane, int lane);

    bool operator==(const LibraryFilters&) const = default;
};

} // namespace bt6::ui::library
