#pragma once

#include <cstdint>
#include <span>
#include <vector>

// From peaks to the heights of display columns. A column is one logical pixel; `spp` is the samples per column.
namespace bt6::ui::edit {

inline constexpr int defaultPeakBlockSamples = 256;

/// Lifts quiet levels so that ghost notes can be seen beside full hits.
struct DisplayCurve {
    float gain = 0.95f;
    float power = 0.39f;

    /// The share of the full height, 0..1, at which a level is drawn.
    float shareOf(float level) const noexcept;

    /// The level that is drawn at a share of the full height.
    double levelAt(double share) const noexcept;

    bool operator==(const DisplayCurve&) const = default;
};

/// The entries, `step` samples each, that the samples `from` to `to` are drawn from: at least one where there is any.
struct EntryRange {
    std::size_t first = 0;
    std::size_t end = 0;
};
EntryRange entriesUnder(double from, double to, double step, std::size_t entryCount) noexcept;

/// The largest of 0 and those entries.
float peakUnder(std::span<const float> peaks, double from, double to, double step) noexcept;

/// The power of two of samples that is nearest to five columns.
std::int64_t smoothingStride(double spp) noexcept;

/// Gives every peak a short hold and a linear release. A column of height 0 stays empty.
std::vector<float> smoothPeakHold(std::span<const float> heights, std::int64_t stride, double spp);

/// How many columns one peak can reach with its release.
int peakDecimationFor(double spp) noexcept;

/// The leftmost column of a picture starting at `origin` that a change from `block` on can show in.
int firstAffectedColumn(std::uint64_t block, int blockSize, std::int64_t origin, double spp) noexcept;

/// For each of the n + 1 edges of n columns, the higher of its two neighbours, and its left neighbour. Drawn through
/// both, a rise is a vertical step and a fall a slope.
std::vector<float> edgeMax(std::span<const float> heights);
std::vector<float> edgeLeft(std::span<const float> heights);

/// The heights of a waveform at its column edges, in pixels.
struct ColumnEdges {
    std::vector<float> edgeMax;
    std::vector<float> edgeLeft;

    static ColumnEdges of(std::span<const float> heights) { return {edit::edgeMax(heights), edit::edgeLeft(heights)}; }

    int columnCount() const noexcept { return edgeMax.empty() ? 0 : static_cast<int>(edgeMax.size()) - 1; }
};

struct OverviewColumn {
    float peak = 0.0f;
    float rms = 0.0f;
    bool hasData = false;
};

/// `count` columns across the samples from `start` to `end`.
std::vector<OverviewColumn> overviewColumns(std::span<const float> peaks, std::span<const float> rms, int blockSize,
                                            double start, double end, int count);

} // namespace bt6::ui::edit
