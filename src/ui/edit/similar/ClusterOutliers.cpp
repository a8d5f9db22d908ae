/*
 * Picks from a cluster the hits that probably do not belong to its loud strokes. It goes on only
 * if the cluster holds most of the lane's loud hits, then replays the tight merges to split it
 * into sub-clusters and takes the one with the most loud members as the main one. The others are
 * judged against that by class, level and low-band profile. Both the cluster and the sub-clusters
 * rely on ascending members, since the reference is found by binary search.
 */
#include "ui/edit/similar/ClusterOutliers.h"

#include <map>

namespace bt6::ui::edit {
namespace {

using Cluster = HitClusterer::Cluster;

constexpr double loudQuantile = 0.75;
constexpr double dominantShare = 0.6;
constexpr double tightDistance = 0.5;
constexpr std::size_t leastOutlierCount = 4;
constexpr float unrecognised = 0.5f;

/// The more a sub-cluster differs from the main one, the less quiet it has to be.
constexpr double unlikeDistance = 0.15, quieterDb = 3.0;
constexpr double differentDistance = 0.11, muchQuieterDb = 20.0;

using SortedLevels = std::span<const double>;

// Unknown levels are dropped here, because NaN would break the sort and the binary search in
// atLeast().
std::vector<double> knownLevelsOf(const Cluster& items, std::span<const double> levelsDb)
{
    std::vector<double> levels;
    for (const auto item : items)
        if (std::isfinite(levelsDb[item]))
            levels.push_back(levelsDb[item]);
    std::ranges::sort(levels);
    return levels;
}

/// NaN when there are none.
double quantile(SortedLevels levels, double share = 0.5) noexcept
{
    // Takes an existing level without interpolating: of four levels the median is the third. The
    // share must stay below 1 to keep the index in range.
    return levels.empty() ? NAN : levels[static_cast<std::size_t>(static_cast<double>(levels.size()) * share)];
}

SortedLevels atLeast(SortedLevels levels, double leastDb) noexcept
{
    return {std::ranges::lower_bound(levels, leastDb), levels.end()};
}

bool holdsMostLoudHits(SortedLevels ofCluster, std::span<const double> levelsDb)
{
    Cluster everyItem(levelsDb.size());
    std::iota(everyItem.begin(), everyItem.end(), std::size_t{0});
    const auto ofAll = knownLevelsOf(everyItem, levelsDb);
    const auto loudCount = [loudDb = quantile(ofAll, loudQuantile)](SortedLevels levels) {
        return static_cast<double>(atLeast(levels, loudDb).size());
    };
    // With 100 distinct known levels the threshold is the one at index 75, which leaves 25 loud
    // hits, and the cluster needs 15 of them. If no level is known the threshold is NaN, but then
    // the cluster has none either and the first test fails.
    return !ofCluster.empty() && loudCount(ofCluster) >= dominantShare * loudCount(ofAll);
}

/// Ordered by their first member.
std::vector<Cluster> tightSubClusters(const Cluster& cluster, std::span<const HitClusterer::Merge> merges)
{
    std::map<std::size_t, std::size_t> parent;
    for (const auto item : cluster)
        parent[item] = item;
    const auto rootOf = [&](std::size_t item) {
        while (parent[item] != item)
            item = parent[item] = parent[parent[item]];
        return item;
    };

    // A merge names each cluster by an item that stays in it, so joining the roots of the two ids
    // joins their whole sub-clusters. Merges of items outside this cluster are skipped, as the
    // lookup in rootOf() would otherwise add them to the map.
    for (const auto& merge : merges)
        if (merge.distance <= tightDistance && parent.contains(merge.absorbed) && parent.contains(merge.survivor))
            parent[rootOf(merge.absorbed)] = rootOf(merge.survivor);

    std::map<std::size_t, Cluster> byRoot;
    for (const auto item : cluster)
        byRoot[rootOf(item)].push_back(item);

    std::vector<Cluster> parts;
    for (auto& [root, members] : byRoot)
        parts.push_back(std::move(members));
    std::ranges::sort(parts);
    return parts;
}

/// Only for drums with a shell do the low bands tell bleed from a quiet stroke.
bool isShellDrum(const Cluster& members, std::span<const map::HitSpectrum> rows)
{
    std::array<int, HitClass::Other> votes{};
    for (const auto member : members)
        if (const auto hitClass = confidentClass(classes(rows[member])))
            ++votes[*hitClass];

    const auto winner = static_cast<std::size_t>(std::ranges::max_element(votes) - votes.begin());
    // Without votes the winner is index 0, which is Kick, so the count has to be tested too.
    return votes[winner] > 0 && (winner == HitClass::Kick || winner == HitClass::Snare || winner == HitClass::Tom);
}

bool isMostlyUnrecognised(const Cluster& members, std::span<const map::HitSpectrum> rows)
{
    const auto count = std::ranges::count_if(
        members, [&](auto member) { return classes(rows[member])[HitClass::Other] >= unrecognised; });
    // Exactly half is enough: two of four.
    return 2 * count >= std::ssize(members);
}

} // namespace

Cluster findClusterOutliers(const Cluster& cluster, std::size_t reference, std::span<const HitClusterer::Merge> merges,
                            std::span<const map::HitSpectrum> rows, std::span<const double> levelsDb)
{
    const auto clusterLevels = knownLevelsOf(cluster, levelsDb);
    if (!holdsMostLoudHits(clusterLevels, levelsDb))
        return {};

    const auto parts = tightSubClusters(cluster, merges);
    const double loudDb = quantile(clusterLevels);
    // The early return above ensures a known level, so there is at least one part, and the main
    // one has a member at or above loudDb. On a tie the part with the lowest first member wins.
    const auto& main = *std::ranges::max_element(
        parts, {}, [&](const Cluster& part) { return atLeast(knownLevelsOf(part, levelsDb), loudDb).size(); });

    const bool strict = isShellDrum(main, rows);
    const auto mainProfile = medianProfile(rows, main);
    const auto mainLevels = knownLevelsOf(main, levelsDb);
    const double mainDb = quantile(mainLevels), mainLoudDb = quantile(atLeast(mainLevels, loudDb));
    const auto isBleed = [&](const Cluster& part) {
        const double distance = cosineDistance(mainProfile, medianProfile(rows, part));
        const double partDb = quantile(knownLevelsOf(part, levelsDb));
        // If the main part's median is -20 dB and its loud median -12 dB, a part at -24 dB is
        // bleed at distance 0.2, while at 0.12 it would have to lie below -32 dB. A part without
        // known levels gives NaN and fails both tests.
        return (distance > unlikeDistance && mainDb - partDb > quieterDb) ||
               (distance > differentDistance && mainLoudDb - partDb > muchQuieterDb);
    };

    // A few unrecognised hits stay with the loud strokes, unless they are what the user pointed at: when a single ghost
    // note is over the threshold, its sub-cluster is that note alone.
    Cluster outliers;
    for (const auto& part : parts) {
        const bool enough = part.size() >= leastOutlierCount;
        const bool chosen = std::ranges::binary_search(part, reference);
        if (&part != &main &&
            (((enough || chosen) && isMostlyUnrecognised(part, rows)) || (enough && strict && isBleed(part))))
            outliers.insert(outliers.end(), part.begin(), part.end());
    }
    // Parts can interleave, such as {0, 5} and {2, 3}, so joining them does not keep the order.
    std::ranges::sort(outliers);
    return outliers;
}

} // namespace bt6::ui::edit
