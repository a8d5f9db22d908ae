/*
 * Keeps the symmetric distances between cluster ids in one of two layouts, chosen at construction:
 * a triangle when all pairs fit, else a few whole rows, of which the least recently used gives
 * way. An unknown distance is NaN inside and an empty optional outside. The two ids may come in
 * either order but must differ. In the row layout a stored value lasts only while one of its
 * clusters has a row, so callers focus on a cluster before they store distances from it.
 */
#include "ui/edit/similar/ClusterDistanceCache.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace bt6::ui::edit {
namespace {

constexpr double unknown = std::numeric_limits<double>::quiet_NaN();

constexpr std::size_t pairsAmong(std::size_t count) noexcept
{
    return count * (count - 1) / 2;
}

constexpr std::size_t triangleIndex(std::size_t a, std::size_t b) noexcept
{
    // The line of the larger id starts behind all pairs of smaller ids: (3, 1) is at 3 + 1 = 4.
    return pairsAmong(std::max(a, b)) + std::min(a, b);
}

} // namespace

// Zero clusters have zero pairs, which always fit, so the division by the count is not reached.
// Ten clusters have 45 pairs: a capacity of 30 gives three rows, one of 15 gives none, and then
// nothing is remembered.
ClusterDistanceCache::ClusterDistanceCache(std::size_t clusterCount, std::size_t capacity)
    : count(clusterCount), holdsAll(pairsAmong(count) <= capacity), rowOf(count, none)
{
    // A merge needs two rows at once.
    if (!holdsAll && capacity / count >= 2)
        rows.resize(capacity / count);
    cells.reset(new double[holdsAll ? pairsAmong(count) : rows.size() * count]);
    if (holdsAll)
        triangleLineReady.assign(count, false);
}

double& ClusterDistanceCache::triangleCell(std::size_t a, std::size_t b) const noexcept
{
    const auto line = std::max(a, b);
    if (!triangleLineReady[line]) {
        std::fill_n(cells.get() + pairsAmong(line), line, unknown);
        triangleLineReady[line] = true;
    }
    return cells[triangleIndex(a, b)];
}

double ClusterDistanceCache::lookUp(std::size_t a, std::size_t b) const noexcept
{
    if (holdsAll)
        return triangleCell(a, b);
    if (rowOf[a] != none && !std::isnan(cells[rowOf[a] * count + b]))
        return cells[rowOf[a] * count + b];
    return rowOf[b] != none ? cells[rowOf[b] * count + a] : unknown;
}

std::optional<double> ClusterDistanceCache::find(std::size_t a, std::size_t b) const noexcept
{
    const double distance = lookUp(a, b);
    return std::isnan(distance) ? std::nullopt : std::optional(distance);
}

void ClusterDistanceCache::store(std::size_t a, std::size_t b, double distance) noexcept
{
    if (holdsAll)
        triangleCell(a, b) = distance;
    if (rowOf[a] != none)
        cellsOf(rowOf[a])[b] = distance;
    if (rowOf[b] != none)
        cellsOf(rowOf[b])[a] = distance;
}

void ClusterDistanceCache::merge(std::size_t absorbed, double absorbedWeight, std::size_t survivor,
                                 double survivorWeight)
{
    loadRow(survivor, absorbed);
    loadRow(absorbed, survivor);
    for (std::size_t other = 0; other < count; ++other) {
        if (other == absorbed || other == survivor)
            continue;
        // An unknown distance on either side makes the sum NaN, and storing that wipes the
        // survivor's outdated value. Weights 1 and 3 with distances 0.4 and 0.2 give 0.25.
        const double sum = absorbedWeight * lookUp(absorbed, other) + survivorWeight * lookUp(survivor, other);
        store(survivor, other, sum / (absorbedWeight + survivorWeight));
    }
    forget(absorbed);
}

void ClusterDistanceCache::forget(std::size_t cluster) noexcept
{
    if (rowOf[cluster] != none)
        rows[rowOf[cluster]] = {};
    rowOf[cluster] = none;
}

void ClusterDistanceCache::loadRow(std::size_t cluster, std::size_t spared)
{
    if (rows.empty())
        return;

    if (rowOf[cluster] == none) {
        const auto oldest = std::ranges::min_element(
            rows, {}, [&](const Row& row) { return row.owner == spared && spared != none ? UINT64_MAX : row.lastUse; });
        if (oldest->owner != none)
            forget(oldest->owner);

        const auto index = static_cast<std::size_t>(oldest - rows.begin());
        const auto loaded = cellsOf(index);
        // Both the evicted owner and the new one have no row during this loop, so lookUp() reads
        // only other clusters' rows and not the cells being overwritten.
        for (std::size_t other = 0; other < count; ++other)
            loaded[other] = lookUp(cluster, other);
        oldest->owner = cluster;
        rowOf[cluster] = index;
    }
    rows[rowOf[cluster]].lastUse = ++uses;
}

} // namespace bt6::ui::edit
