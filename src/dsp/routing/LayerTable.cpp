/*
 * Packs a flat list of sample records into one array grouped by cell, with a table of offsets
 * beside it, and derives from both a ladder of bands for each articulation. The constructor checks
 * the input while it fills the arrays, and falls back to an empty, invalid table when a check
 * fails. The queries allocate nothing: they slice the arrays or test cells for emptiness, and the
 * choice of an articulation builds on those tests.
 */
#include "dsp/routing/LayerTable.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numeric>

namespace bt6::engine {

namespace {

bool isCell(int band, int articulation, int bandCount) noexcept
{
    // The bit is 0 for a number outside 1..16, so it doubles as the range check.
    return band >= 1 && band <= bandCount && articulationBit(articulation) != 0;
}

std::size_t cellIndex(int band, int articulation) noexcept
{
    // Band 2, articulation 3 gives 1 * 16 + 2 = 18. Numbers must have passed `isCell`, since a
    // band of 0 would wrap around.
    return static_cast<std::size_t>(band - 1) * maxArticulations + (articulation - 1);
}

} // namespace

LayerTable::LayerTable(int bands, std::span<const float> bandImpulses, std::span<const Record> records)
    : bandCount(bands)
{
    if (bands <= 0 || std::ssize(bandImpulses) < bands || !fillCells(records)) {
        *this = LayerTable();
        // The assignment also drops cells filled before the failing record and sets `bandCount`
        // back to 0.
        return;
    }
    // Must precede `buildLadders`, which reads through `cell`, and that returns nothing while the
    // table is invalid.
    valid = true;
    impulses.assign(bandImpulses.begin(), bandImpulses.begin() + bands);
    buildLadders();
}

bool LayerTable::fillCells(std::span<const Record> records)
{
    // One entry for each cell and one for the end: two bands need 31 + 2 = 33.
    cellStart.assign(cellIndex(bandCount, maxArticulations) + 2, 0);
    for (const Record& record : records) {
        if (!isCell(record.band, record.articulation, bandCount) || record.position < 1 || record.sample < 1)
            return false;
        // Counting one place further up lets the running sum yield starts: counts 2, 0, 1 stand as
        // 0, 2, 0, 1 and become 0, 2, 2, 3.
        if (++cellStart[cellIndex(record.band, record.articulation) + 1] > 1)
            hasRoundRobin = true;
    }
    std::partial_sum(cellStart.begin(), cellStart.end(), cellStart.begin());

    // There are as many places as records, so none stays empty unless another is taken twice.
    cellSamples.assign(records.size(), 0);
    for (const Record& record : records) {
        const std::size_t index = cellIndex(record.band, record.articulation);
        if (record.position > cellStart[index + 1] - cellStart[index])
            return false;
        int& place = cellSamples[cellStart[index] + record.position - 1];
        if (place != 0)
            return false;
        place = record.sample;
    }
    return true;
}

void LayerTable::buildLadders()
{
    for (int articulation = 1; articulation <= maxArticulations; ++articulation) {
        std::vector<Rung> rungs;
        // A NaN impulse has no place in an ordering, so such a band stays off the ladder, though
        // its cells remain playable.
        for (int band = 1; band <= bandCount; ++band)
            if (!cell(band, articulation).empty() && std::isfinite(impulses[band - 1]))
                rungs.push_back({band, impulses[band - 1]});

        // The stable sort leaves the lowest band first among equals, and that one survives:
        // impulses 0.5, 0.2, 0.5 give bands 2, 1.
        std::ranges::stable_sort(rungs, {}, &Rung::impulse);
        const auto repeats = std::ranges::unique(rungs, {}, &Rung::impulse);
        ladder.insert(ladder.end(), rungs.begin(), repeats.begin());
        // Entry 0 stays 0, so articulation a lies between entries a - 1 and a.
        ladderStart[articulation] = ladder.size();
    }
}

std::span<const int> LayerTable::cell(int band, int articulation) const noexcept
{
    if (!valid || !isCell(band, articulation, bandCount))
        return {};
    const std::size_t index = cellIndex(band, articulation);
    return {cellSamples.begin() + cellStart[index], cellSamples.begin() + cellStart[index + 1]};
}

std::span<const LayerTable::Rung> LayerTable::ladderOf(int articulation) const noexcept
{
    if (!valid || articulationBit(articulation) == 0)
        return {};
    return {ladder.data() + ladderStart[articulation - 1], ladder.data() + ladderStart[articulation]};
}

int LayerTable::positionOf(int sample, int band, int articulation) const noexcept
{
    const auto samples = cell(band, articulation);
    const auto found = std::ranges::find(samples, sample);
    return found == samples.end() ? 0 : static_cast<int>(found - samples.begin()) + 1;
}

bool LayerTable::hasSamples(int articulation) const noexcept
{
    for (int band = 1; band <= bandCount; ++band)
        if (!cell(band, articulation).empty())
            return true;
    return false;
}

ArticulationMask LayerTable::articulationsWithSamples() const noexcept
{
    ArticulationMask mask = 0;
    for (int articulation = 1; articulation <= maxArticulations; ++articulation)
        if (hasSamples(articulation))
            mask |= articulationBit(articulation);
    return mask;
}

int LayerTable::layerCount() const noexcept
{
    // The bit width counts gaps too: samples for articulations 1 and 3 give the mask 101 and so 3.
    return std::max<int>(1, std::bit_width(articulationsWithSamples()));
}

int LayerTable::pickBand(int preferred, bool forHiHat) const noexcept
{
    if (hasSamples(preferred))
        return preferred;
    // Pedals are dropped only if something else remains. The lowest set bit then wins: 1100 gives
    // articulation 3.
    ArticulationMask candidates = articulationsWithSamples();
    if (forHiHat && (candidates & ~pedalMask) != 0)
        candidates &= ~pedalMask;
    return candidates == 0 ? 1 : std::countr_zero(candidates) + 1;
}

} // namespace bt6::engine
