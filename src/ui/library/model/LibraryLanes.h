#pragma once

#include "core/Lane.h"

#include <algorithm>

// How the library groups the six lanes. Two groupings, which are not the same: the map group decides which lanes share
// one similarity map and one current list, the chip group indexes the filter chips and is the type of a dragged set.
namespace bt6::ui::library {

/// Map groups: kick, snare, toms, and the cymbals (hi-hat, ride and crash) together.
inline constexpr int mapGroupCount = 4;
inline constexpr int cymbalMapGroup = 3;

/// Chip groups: kick, snare, hi-hat, toms, ride and crash together, and "other".
inline constexpr int chipGroupCount = 6;
inline constexpr int otherChipGroup = 5;

constexpr int clampLane(int lane) noexcept
{
    return std::clamp(lane, 0, core::laneCount - 1);
}

/// 3 for any value outside the lanes.
constexpr int mapGroupOf(int lane) noexcept
{
    constexpr int groups[core::laneCount]{0, 1, 3, 2, 3, 3};
    return core::isLane(lane) ? groups[lane] : cymbalMapGroup;
}

/// 5 for any value outside the lanes.
constexpr int chipGroupOf(int lane) noexcept
{
    constexpr int groups[core::laneCount]{0, 1, 2, 3, 4, 4};
    return core::isLane(lane) ? groups[lane] : otherChipGroup;
}

/// The lane that stands for a map group: kick, snare, toms, hi-hat. The group is clamped.
constexpr int primaryLaneOf(int group) noexcept
{
    constexpr int lanesOfGroups[mapGroupCount]{core::Lane::Kick, core::Lane::Snare, core::Lane::Toms, core::Lane::Hat};
    return lanesOfGroups[std::clamp(group, 0, mapGroupCount - 1)];
}

} // namespace bt6::ui::library
