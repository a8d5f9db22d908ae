/*
 * Turns a measured value into a zone, and the zone into an articulation number. The lookups by
 * zone and by value both end in `route`, which takes the zone's own slot if the table has samples
 * for it. Failing that, the hi-hat alone spreads its candidate articulations over the openness
 * range, while other modes return the caller's fallback. `fromLaneStack` should run first, because
 * the lookups count on ordered splits.
 */
#include "dsp/routing/StackRouting.h"

#include "dsp/math/UnitRange.h"

#include <algorithm>

namespace bt6::engine {

namespace {

constexpr ArticulationMask allArticulations = 0xffff;
constexpr int largestPercentage = 99;

/// The first occurrence of each entry that is in the mask.
ArticulationList distinctSlots(std::span<const std::uint8_t> order, ArticulationMask wanted) noexcept
{
    ArticulationList list;
    // Taking the bit out of `wanted` makes a repeat fail the test and keeps the list within
    // sixteen entries. The order 3, 1, 3 gives 3, 1; zeros have no bit and drop out.
    for (const std::uint8_t slot : order) {
        if ((wanted & articulationBit(slot)) != 0) {
            list.slots[list.count++] = slot;
            wanted ^= articulationBit(slot);
        }
    }
    return list;
}

void clearAbove(std::span<std::uint8_t> values, int largest) noexcept
{
    std::ranges::replace_if(
        values, [largest](int value) { return value > largest; }, std::uint8_t{0});
}

void sortAroundZeros(std::span<std::uint8_t> values) noexcept
{
    // A zero is neither moved nor replaced, as it marks a split left to the even spacing: 50, 0,
    // 20 becomes 20, 0, 50.
    for (std::size_t i = 0; i < values.size(); ++i)
        for (std::size_t j = i + 1; j < values.size(); ++j)
            if (values[j] != 0 && values[j] < values[i])
                std::swap(values[i], values[j]);
}

} // namespace

StackRouting StackRouting::fromLaneStack(StackRouting routing) noexcept
{
    clearAbove(routing.zoneSlots, maxArticulations);
    clearAbove(routing.percentages, largestPercentage);
    sortAroundZeros(routing.percentages);
    // This also closes gaps: 5, 0, 5, 2 becomes 5, 2 and then zeros.
    routing.slotList = distinctSlots(routing.slotList, allArticulations).slots;

    if (routing.mode == Mode::HiHat) {
        const auto [closed, open] = dsp::clampUnitRange({routing.splits[0], routing.splits[1]});
        // The hi-hat reads two splits; a fixed third keeps a leftover value from making equal
        // routings compare unequal.
        routing.splits = {closed, open, 0.0f};
    } else if (routing.mode == Mode::Toms) {
        // Clamping afterwards cannot undo the ascending order.
        std::ranges::sort(routing.splits);
        for (float& split : routing.splits)
            split = std::clamp(split, lowestTomSplitHz, highestTomSplitHz);
    }
    return routing;
}

int StackRouting::zoneCount() const noexcept
{
    return mode == Mode::HiHat ? 3 : mode == Mode::Toms ? 4 : 0;
}

int StackRouting::zoneFor(float value) const noexcept
{
    if (value < 0.0f)
        return unpitchedToZone2 && enabled && mode == Mode::Toms ? dsp::unmeasuredZone : noZone;
    // A value on a split belongs to the zone above: with splits 0.3 and 0.7, 0.3 gives zone 1 and
    // 0.7 gives zone 2.
    if (mode == Mode::HiHat)
        return value < splits[0] ? 0 : value < splits[1] ? 1 : 2;
    return mode == Mode::Toms ? dsp::zoneOfValue(value, splits) : noZone;
}

int StackRouting::layerForVelocity(int count, float velocity) const noexcept
{
    int layer = 0;
    // The last threshold reached decides. Three layers without custom splits have thresholds 0.25
    // and 0.75, so 0.5 selects layer 1; a single layer has none and gives 0.
    for (int i = 0; i < count - 1; ++i) {
        const int percent = i < std::ssize(percentages) ? percentages[i] : 0;
        const float threshold = percent >= 1 && percent <= largestPercentage
                                    ? static_cast<float>(percent) / 100.0f
                                    : (static_cast<float>(i) + 0.5f) / static_cast<float>(count - 1);
        if (velocity >= threshold)
            layer = i + 1;
    }
    return layer;
}

float StackRouting::splitRange(int zone) const noexcept
{
    if (zone != 1)
        return zone < 1 ? 0.0f : 1.0f;
    // The middle zone stands halfway between the splits: 0.2 and 0.6 give 0.4.
    const float low = std::clamp(splits[0], 0.0f, 1.0f);
    return 0.5f * (low + std::clamp(splits[1], low, 1.0f));
}

ArticulationList StackRouting::inRoutingOrder(ArticulationMask available) const noexcept
{
    static constexpr std::array<std::uint8_t, maxArticulations> ascending{1, 2,  3,  4,  5,  6,  7,  8,
                                                                          9, 10, 11, 12, 13, 14, 15, 16};
    // A custom order takes precedence over `allowedMask`, which is then not consulted.
    if (slotList.front() != 0)
        return distinctSlots(slotList, available);
    return distinctSlots(ascending, allowedMask == 0 ? available : available & allowedMask);
}

ArticulationList StackRouting::autoSlots(ArticulationMask available, ArticulationMask pedalMask) const noexcept
{
    // If leaving out the pedals empties the list, the pedals come back in.
    if (useExclusion && mode == Mode::HiHat)
        if (const auto withoutPedals = inRoutingOrder(available & ~pedalMask); withoutPedals.count > 0)
            return withoutPedals;
    return inRoutingOrder(available);
}

ArticulationList StackRouting::autoSlots(const LayerTable& table) const noexcept
{
    return autoSlots(table.articulationsWithSamples(), table.pedalMask);
}

int StackRouting::slotForZone(int zone, const LayerTable& table, int fallback) const noexcept
{
    return route(zone, splitRange(zone), table, fallback);
}

int StackRouting::columnForValue(float value, const LayerTable& table, int fallback) const noexcept
{
    return route(zoneFor(value), value, table, fallback);
}

int StackRouting::route(int zone, float openness, const LayerTable& table, int fallback) const noexcept
{
    // Catches `noZone` and keeps the zone within the four entries of `zoneSlots`.
    if (!enabled || zone < 0 || zone >= zoneCount())
        return fallback;
    // Slot 0 has no samples either, so an unnamed zone moves on to the steps below.
    if (table.hasSamples(zoneSlots[zone]))
        return zoneSlots[zone];
    if (mode != Mode::HiHat)
        return fallback;

    const ArticulationList candidates = autoSlots(table);
    if (candidates.count == 0)
        return fallback;
    // The layer is below `count`, so the index holds. With candidates 1, 2, 4, even splits and
    // openness 0.8, layer 2 selects articulation 4.
    return candidates.slots[layerForVelocity(candidates.count, std::clamp(openness, 0.0f, 1.0f))];
}

} // namespace bt6::engine
