/*
 * Finds, fills and clears the slots of one lane's fixed-size stack. firstFreeSlot searches from
 * the bottom, while class slots are placed from the top, so the two meet only when the stack fills
 * up. A class slot carries its zone as one bit of `classMask`, which makeClassSlot sets and zoneOf
 * reads back.
 */
#include "state/StackSlots.h"

#include "params/Catalogue.h"
#include "params/lane/EditPanelState.h"

#include <bit>

namespace bt6::state {
namespace {

constexpr int topSlot = core::stackSlotCount - 1;

bool isZone(int zone, SlotKind kind)
{
    return zone >= 0 && zone < zoneCount(kind);
}

int firstSlotWhere(const LaneStackState& stack, auto matches)
{
    const auto found = std::ranges::find_if(stack, matches);
    return found == stack.end() ? noSlot : static_cast<int>(found - stack.begin());
}

} // namespace

int firstFreeSlot(const LaneStackState& stack) noexcept
{
    return firstSlotWhere(stack, [](const StackSlot& slot) { return !slot.filled; });
}

// Returns how many slots moved down by one. With 0 to 3 saved and 4 not, removing 1 shifts 2 and
// 3, clears 3 and returns 2. An unsaved slot is just cleared, and the others keep their positions.
int removeStackSlot(LaneStackState& stack, int position)
{
    if (position < 0 || position > topSlot || !stack[position].filled)
        return 0;

    int gap = position;
    if (stack[position].isSaved())
        for (; gap < topSlot && stack[gap + 1].isSaved(); ++gap)
            stack[gap] = std::move(stack[gap + 1]);
    stack[gap] = {};
    return gap - position;
}

int zoneOf(const StackSlot& slot) noexcept
{
    // The lowest set bit counts, so a mask of 8 is zone 3. An empty mask gives 255, outside the 0
    // to 7 that a bit can yield.
    return slot.classMask == 0 ? 255 : std::countr_zero(slot.classMask);
}

int findClassSlot(const LaneStackState& stack, int zone, SlotKind kind) noexcept
{
    if (!isZone(zone, kind))
        return noSlot;
    return firstSlotWhere(
        stack, [=](const StackSlot& slot) { return slot.filled && slot.kind == kind && zoneOf(slot) == zone; });
}

int findFreeClassSlot(const LaneStackState& stack, int zone, SlotKind kind) noexcept
{
    if (!isZone(zone, kind))
        return noSlot;

    // Each zone has a fixed home: Class zones count down from the top slot, and Hat zones follow
    // below all of them.
    const int home = topSlot - zone - (kind == SlotKind::Hat ? zoneCount(SlotKind::Class) : 0);
    if (!stack[home].filled)
        return home;
    // When the home is taken, the highest free slot serves instead, but none below
    // kStackParamCount.
    for (int slot = topSlot; slot >= params::kStackParamCount; --slot)
        if (!stack[slot].filled)
            return slot;
    return noSlot;
}

StackSlot makeClassSlot(std::string path, std::uint64_t sourceTag, int zone, int band, SlotKind kind)
{
    StackSlot slot{.filled = true, .path = std::move(path), .sourceTag = sourceTag, .kind = kind};
    slot.layers.roomMixMode = RoomMixMode::WholePercent;
    // The remainder is taken before the shift: zone 3 gives 8, zone 9 wraps to 2, and a negative
    // zone becomes zone 0.
    slot.classMask = static_cast<std::uint8_t>(1 << std::max(zone, 0) % 8);
    // A band outside 0 to kArticulationCount, both ends included, becomes 0.
    slot.band = static_cast<std::uint8_t>(band >= 0 && band <= kArticulationCount ? band : 0);
    return slot;
}

} // namespace bt6::state
