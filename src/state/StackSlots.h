#pragma once

#include "params/lane/StackSlot.h"

/// List operations on a lane's stack. Ordinary slots fill it from the bottom without gaps; slots that are bound
/// to a zone of the toms or the hi-hat fill it from the top.
namespace bt6::state {

inline constexpr int noSlot = -1;

int firstFreeSlot(const LaneStackState& stack) noexcept;

/// Empties a slot and returns how many ordinary slots moved down to close the gap. Zone slots never move.
int removeStackSlot(LaneStackState& stack, int position);

constexpr int zoneCount(SlotKind kind) noexcept
{
    return kind == SlotKind::Hat ? 3 : 4;
}

/// The zone that a class or hat slot is bound to; beyond every zone when its mask is empty.
int zoneOf(const StackSlot& slot) noexcept;

int findClassSlot(const LaneStackState& stack, int zone, SlotKind kind) noexcept;

/// The zone's own place when that is free, else the highest free one. Never a slot that has parameters.
int findFreeClassSlot(const LaneStackState& stack, int zone, SlotKind kind) noexcept;

StackSlot makeClassSlot(std::string path, std::uint64_t sourceTag, int zone, int band, SlotKind kind);

} // namespace bt6::state
