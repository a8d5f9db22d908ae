#pragma once

#include "ui/edit/similar/ClusterDistanceCache.h"
#include "ui/edit/similar/HitMetric.h"

namespace bt6::ui::edit {

/// Agglomerative clustering with average linkage, by the nearest-neighbour chain. It works in slices: a unit of the
/// budget pays for one distance. Items are the rows' indices.
class HitClusterer {
public:
    using Cluster = std::vector<std::size_t>;

    struct Merge {
        std::size_t absorbed = 0;
        std::size_t survivor = 0;
        double distance = 0.0;
    };

    /// Sorts all hits into groups whose spectra are nearly the same.
    static HitClusterer bySpectrum(std::span<const map::HitSpectrum> rows);

    /// Stops once the reference's cluster is complete. With `among` given, only those items take part.
    static HitClusterer around(std::size_t reference, std::span<const map::HitSpectrum> rows,
                               std::span<const std::size_t> among = {});

    /// Returns whether work remains.
    bool run(std::uint64_t budget);

    /// The complete ones, each ascending, in the order of completion: the reference's is the last.
    const std::vector<Cluster>& clusters() const noexcept { return completed; }
    const std::vector<Merge>& merges() const noexcept { return mergeLog; }
    std::uint64_t distanceCount() const noexcept { return distances; }
    float progress() const noexcept;

private:
    /// The search for the nearest neighbour of the chain's top.
    struct Scan {
        std::size_t position = 0;
        std::optional<std::size_t> nearest;
        double distance = std::numeric_limits<double>::infinity();
        std::size_t pairsSummed = 0; ///< of the members of the top and of the cluster at `position`
        double pairSum = 0.0;
    };

    HitClusterer(std::span<const map::HitSpectrum> rows, std::optional<std::size_t> referenceItem);

    bool spectrumOnly() const noexcept { return !reference; }
    bool startChain();
    bool scanNeighbours(std::uint64_t& budget);
    std::optional<double> distanceTo(std::size_t other, std::uint64_t& budget);
    std::optional<double> averageOverPairs(const Cluster& a, const Cluster& b, std::uint64_t& budget);
    bool isBelowTop(std::size_t cluster) const noexcept;
    void completeTop();
    void mergeTopPair(double distance);

    std::optional<std::size_t> reference;
    HitMetric metric;
    ClusterDistanceCache cache;
    std::vector<Cluster> open; ///< by id; empty once absorbed, complete or left out
    std::vector<std::size_t> chain;
    Scan scan;
    std::vector<Cluster> completed;
    std::vector<Merge> mergeLog;
    std::uint64_t distances = 0;
    bool finished = false;
};

} // namespace bt6::ui::edit
