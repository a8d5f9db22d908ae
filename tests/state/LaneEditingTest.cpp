/*
 * Checks the edits made to a lane: removing and finding slots in its stack, and storing overrides
 * of parameters. Ordinary slots are packed from the front, while class slots are found by class
 * and kind and are placed from the back. Overrides hold just the values that differ from a given
 * base.
 */
#include "state/Overrides.h"
#include "state/StackSlots.h"

#include <gtest/gtest.h>

namespace bt6::state {
namespace {

TEST(StackSlots, RemovingClosesTheGapUpToTheFirstZoneSlot)
{
    LaneStackState stack;
    for (const int index : {0, 1, 2, 4})
        stack[index] = {.filled = true, .path = std::to_string(index)};
    // A class slot in the middle acts as a wall: slot 2 moves down to 1, but slot 4 must not move
    // past it.
    stack[3] = makeClassSlot("tom", 0, 2, 0, SlotKind::Class);

    EXPECT_EQ(removeStackSlot(stack, 1), 1);
    EXPECT_EQ(stack[1].path, "2");
    EXPECT_EQ(firstFreeSlot(stack), 2);
    EXPECT_EQ(findClassSlot(stack, 2, SlotKind::Class), 3);
    // The same class number with another kind is no match.
    EXPECT_EQ(findClassSlot(stack, 2, SlotKind::Hat), noSlot);
    EXPECT_EQ(removeStackSlot(stack, 3), 0);
    EXPECT_EQ(stack[4].path, "4");
}

TEST(StackSlots, ZonesFillFromTheTopAndSpareTheSlotsWithParameters)
{
    LaneStackState stack;
    EXPECT_EQ(findFreeClassSlot(stack, 1, SlotKind::Hat), 58);
    EXPECT_EQ(findFreeClassSlot(stack, 3, SlotKind::Hat), noSlot);
    stack[63].filled = true;
    EXPECT_EQ(findFreeClassSlot(stack, 0, SlotKind::Class), 62);
    // Slots 0 and 1 are still free after this, yet the search must not hand them to a class.
    std::fill(stack.begin() + 2, stack.end(), stack[63]);
    EXPECT_EQ(findFreeClassSlot(stack, 0, SlotKind::Class), noSlot);
}

TEST(Overrides, ASplitPointSpellsOutTheFitThatWasInForce)
{
    params::SuffixValues values;
    // 100 differs from the base of 115, so it is stored together with the fit of 1 in force at
    // that time.
    setOverrideWithFit(values, "split1", 100.0f, 115.0f, 1.0f);
    EXPECT_EQ(values, (params::SuffixValues{{"split1", 100.0f}, {"art.fit", 1.0f}}));

    // A value equal to its base removes the entry instead of storing it; doing this for both names
    // empties the list.
    setOverrideWithFit(values, "split1", 115.0f, 115.0f, 1.0f);
    setOverrideWithFit(values, "art.fit", 1.0f, 1.0f, 1.0f);
    EXPECT_TRUE(values.empty());
    // With no override left, the lane's own default answers.
    EXPECT_EQ(overrideValue(values, core::Lane::Toms, "split2"), 155.0f);
}

} // namespace
} // namespace bt6::state
