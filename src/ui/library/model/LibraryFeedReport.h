#pragma once

#include "core/Lane.h"

#include <array>
#include <optional>
#include <string>

namespace bt6::ui::library {

/// A point of the similarity map, whose space is 1000 by 520 around (500, 260).
struct MapPoint {
    double x = 500.0;
    double y = 260.0;

    bool operator==(const MapPoint&) const = default;
};

/// What the library session feed reports besides the lists themselves: whether any came, the reference of its
/// ranking, where the map has data, and the recorded hits. Message thread.
struct LibraryFeedReport {
    bool listsReceived = false;
    int rankLane = -1;     ///< The lane of the ranking's reference; -1 without one.
    bool rankFlag = false; ///< The ranking has a valid reference.
    std::array<bool, core::laneCount> mapAvailable{true, true, true, true, true, true}; ///< Per lane, the map has data.
    std::optional<int> recordedLane;                                              ///< Named by the "RECORDED" marker.
    std::array<MapPoint, core::laneCount> recordedMapPoints{};                    ///< Of each lane's recorded hits.
    std::string feedText; ///< A note of the feed, shown by the panes.
};

} // namespace bt6::ui::library
