#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace bt6::ui::edit {

/// Remembers distances between clusters in a bounded amount of memory: all of them while they fit, and beyond that
/// the rows of the clusters that were in use last.
class ClusterDistanceCache {
public:
    /// The pairs of 4096 items.
    static constexpr std::size_t defaultCapacity = 8386560;

    explicit ClusterDistanceCache(std::size_t clusterCount = 0, std::size_t capacity = defaultCapacity);

    /// Announces that the distances from this cluster are wanted next.
    void focusOn(std::size_t cluster) { loadRow(cluster, none); }

    std::optional<double> find(std::size_t a, std::size_t b) const noexcept;
    void store(std::size_t a, std::size_t b, double distance) noexcept;

    /// The survivor's distances become the weighted means of both clusters'.
    void merge(std::size_t absorbed, double absorbedWeight, std::size_t survivor, double survivorWeight);

    void forget(std::size_t cluster) noexcept;

private:
    static constexpr std::size_t none = SIZE_MAX;

    struct Row {
        std::size_t owner = none;
        std::uint64_t lastUse = 0; ///< 0 while free
    };

    double lookUp(std::size_t a, std::size_t b) const noexcept;
    double& triangleCell(std::size_t a, std::size_t b) const noexcept;
    std::span<double> cellsOf(std::size_t row) noexcept { return {cells.get() + row * count, count}; }
    void loadRow(std::size_t cluster, std::size_t spared);

    std::size_t count;
    bool holdsAll;
    /// The lower triangle, or the rows; NaN where unknown. Neither is written before it is used, as filling all of it
    /// at once would hold the message thread: a row is written whole when it is loaded, and a line of the triangle
    /// when it is first touched.
    std::unique_ptr<double[]> cells;
    mutable std::vector<bool> triangleLineReady;
    std::vector<Row> rows;
    std::vector<std::size_t> rowOf;
    std::uint64_t uses = 0;
};

} // namespace bt6::ui::edit
