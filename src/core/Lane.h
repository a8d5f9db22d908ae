#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace bt6::core {

namespace lanes {
/// The six drum lanes. A lane indexes tables everywhere, so it converts to `int`; write it as `Lane::Kick`.
enum Lane : int { Kick, Snare, Hat, Toms, Ride, Crash };
} // namespace lanes
using lanes::Lane;

inline constexpr int laneCount = 6;

/// Velocity layers of a lane.
inline constexpr int layerCount = 6;

/// Slots of a lane's stack of sample sets.
inline constexpr int stackSlotCount = 64;

template <typename T>
using PerLane = std::array<T, laneCount>;

constexpr bool isLane(int lane) noexcept
{
    return lane >= 0 && lane < laneCount;
}

constexpr bool isStackSlot(int slot) noexcept
{
    return slot >= 0 && slot < stackSlotCount;
}

/// The words that begin a lane's parameter ids.
inline constexpr PerLane<std::string_view> laneWords{"kick", "snare", "hat", "toms", "ride", "crash"};

/// The lanes as hosts and users read them.
inline constexpr PerLane<std::string_view> laneNames{"Kick", "Snare", "Hi-Hat", "Toms", "Ride", "Crash"};

} // namespace bt6::core
