/*
 * Checks how a table of sample records is ordered and validated, and how a routing picks a layer
 * or slot from a velocity, a pitch or a hi-hat value. The routing maps a value to a zone and the
 * zone to a slot, and the table decides whether that slot has samples. Where this gives no slot,
 * the caller's fallback comes back. Bands, positions and articulations count from 1, while the
 * layers and zones of the routing count from 0.
 */
#include "dsp/routing/StackRouting.h"

#include <gtest/gtest.h>

#include <cmath>

namespace bt6::engine {
namespace {

using Mode = StackRouting::Mode;
using Records = std::vector<LayerTable::Record>;

constexpr int fallback = 16;

LayerTable tableWith(std::initializer_list<int> articulations, ArticulationMask pedals = 0)
{
    Records records;
    for (const int articulation : articulations)
        records.push_back({2, 1, articulation, articulation});
    LayerTable table(2, std::array{0.2f, 0.8f}, records);
    table.pedalMask = pedals;
    return table;
}

TEST(LayerTable, OrdersCellsByPositionAndLaddersByImpulse)
{
    // A record holds band, position, articulation and sample. Samples 11 and 12 share band 1 and
    // are listed against their positions. In the ladder, bands 2 and 3 tie at 0.2 and band 2
    // stays, while band 4 drops out because its impulse is not a number.
    const LayerTable table(4, std::array{0.9f, 0.2f, 0.2f, std::nanf("")},
                           Records{{1, 2, 5, 11}, {1, 1, 5, 12}, {2, 1, 5, 13}, {3, 1, 5, 14}, {4, 1, 5, 15}});
    EXPECT_TRUE(table.hasRoundRobin);
    EXPECT_TRUE(std::ranges::equal(table.cell(1, 5), std::array{12, 11}));
    EXPECT_EQ(table.positionOf(11, 1, 5), 2);
    EXPECT_EQ(table.positionOf(11, 5, 5), 0);
    EXPECT_TRUE(std::ranges::equal(table.ladderOf(5), std::array{2, 1}, {}, &LayerTable::Rung::band));
    EXPECT_EQ(table.layerCount(), 5);
}

TEST(LayerTable, IsInvalidAndEmptyForBadRecords)
{
    // The table has one band, and each set breaks one rule: band 2 does not exist, articulation 17
    // is past 16, position 2 has no position 1 before it, sample 0 is none, and two samples claim
    // one position.
    for (const Records& records : {Records{{2, 1, 1, 1}}, Records{{1, 1, 17, 1}}, Records{{1, 2, 1, 1}},
                                   Records{{1, 1, 1, 0}}, Records{{1, 1, 1, 1}, {1, 1, 1, 2}}}) {
        const LayerTable table(1, std::array{1.0f}, records);
        EXPECT_FALSE(table.valid);
        EXPECT_EQ(table.articulationsWithSamples(), 0);
        EXPECT_EQ(table.layerCount(), 1);
    }
}

TEST(LayerTable, HiHatSlotsAvoidPedalsUnlessAskedForThem)
{
    const auto table = tableWith({2, 5}, articulationBit(2));
    EXPECT_EQ(table.pickBand(2, true), 2);
    // Slot 3 has no samples. Slot 2 is nearer than 5 but is a pedal, so the flag moves the choice
    // to 5. If the pedal is all there is, it is taken anyway.
    EXPECT_EQ(table.pickBand(3, true), 5);
    EXPECT_EQ(table.pickBand(3, false), 2);
    EXPECT_EQ(tableWith({2}, articulationBit(2)).pickBand(3, true), 2);
}

TEST(StackRouting, CleansItsRecord)
{
    const StackRouting dirty{.mode = Mode::Toms,
                             .splits = {400, 50, 150},
                             .zoneSlots = {17, 16},
                             .percentages = {60, 0, 20, 100},
                             .slotList = {0, 4, 99, 4, 2}};
    // Splits are held to 70 to 320 and sorted. Nonzero percentages are sorted among their own
    // places, so the 0 stays second, and 100 is dropped. The slot list loses 0, 99 and the
    // repeated 4 but keeps its order.
    const StackRouting clean{.mode = Mode::Toms,
                             .splits = {70, 150, 320},
                             .zoneSlots = {0, 16},
                             .percentages = {20, 0, 60},
                             .slotList = {4, 2}};
    EXPECT_EQ(StackRouting::fromLaneStack(dirty), clean);
    EXPECT_EQ(StackRouting::fromLaneStack({.mode = Mode::HiHat, .splits = {1.5f, 0.25f, 9}}).splits,
              (std::array{0.25f, 1.0f, 0.0f}));
}

TEST(StackRouting, SplitsLayersEvenlyExceptWhereTold)
{
    const StackRouting routing{.percentages = {20, 0, 60}};
    // With four layers the borders are 0.2, 0.5 and 0.6, since a percentage of 0 keeps the even
    // border. A value on a border belongs to the layer above.
    for (const auto& [value, layer] : {std::pair{0.19f, 0}, {0.2f, 1}, {0.49f, 1}, {0.5f, 2}, {0.6f, 3}})
        EXPECT_EQ(routing.layerForVelocity(4, value), layer) << value;
    EXPECT_EQ(routing.layerForVelocity(1, 1.0f), 0);
}

TEST(StackRouting, TomsFollowTheirPitchZones)
{
    StackRouting routing{.mode = Mode::Toms, .enabled = true, .splits = {100, 150, 200}, .zoneSlots = {1, 2, 3, 4}};
    const auto table = tableWith({1, 2, 3});
    // 0 Hz goes to the third zone, not the lowest. 200 Hz reaches the fourth, but slot 4 has no
    // samples in this table, so the fallback is returned.
    for (const auto& [hz, slot] : {std::pair{99.9f, 1}, {100.0f, 2}, {0.0f, 3}, {200.0f, fallback}, {-1.0f, fallback}})
        EXPECT_EQ(routing.columnForValue(hz, table, fallback), slot) << hz;

    routing.unpitchedToZone2 = true;
    EXPECT_EQ(routing.columnForValue(-1.0f, table, fallback), 3);
    routing.enabled = false;
    EXPECT_EQ(routing.columnForValue(120.0f, table, fallback), fallback);
}

TEST(StackRouting, UnmappedHiHatZonesSpreadOverTheUsableArticulations)
{
    const auto table = tableWith({1, 3, 5, 9}, articulationBit(1));
    const auto slotsOf = [&](const StackRouting& routing) {
        return std::array{routing.slotForZone(0, table, fallback), routing.slotForZone(1, table, fallback),
                          routing.slotForZone(2, table, fallback), routing.slotForZone(3, table, fallback)};
    };

    StackRouting routing{.mode = Mode::HiHat, .enabled = true, .splits = {0.2f, 0.6f}};
    EXPECT_EQ(slotsOf(routing), (std::array{1, 3, 9, fallback}));
    // 0.55 lies in the middle zone, yet it gives 5 and not the 3 of slotForZone: in an unmapped
    // zone the value itself counts too.
    EXPECT_EQ(routing.columnForValue(0.55f, table, fallback), 5);

    routing.useExclusion = true;
    routing.zoneSlots = {2, 0, 1};
    // Slot 2 has no samples, so the first zone moves to 3, as 1 is an excluded pedal. The unmapped
    // middle zone takes 5 out of 3, 5 and 9. The last zone names the pedal itself and gets it.
    EXPECT_EQ(slotsOf(routing), (std::array{3, 5, 1, fallback}));

    routing.zoneSlots = {};
    routing.allowedMask = articulationBit(1);
    EXPECT_EQ(slotsOf(routing), (std::array{1, 1, 1, fallback}));

    routing.slotList = {9, 7, 3};
    // The list takes precedence over the mask, which is still set from the step before.
    EXPECT_EQ(slotsOf(routing), (std::array{9, 9, 3, fallback}));
}

} // namespace
} // namespace bt6::engine
