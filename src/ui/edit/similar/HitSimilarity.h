#pragma once

#include "ui/edit/similar/HitGroupStage.h"

namespace bt6::ui::edit {

/// Decides which hits sound like a reference hit: settles their classes, clusters them around the reference, and
/// takes out what is bleed. Works in slices, and is done until it is given something to do.
class HitSimilarity {
public:
    /// `levels` are linear, one for each row; any other number of them is ignored.
    /// Refuses a reference that is no row, and rows that are not finite.
    bool init(std::vector<map::HitSpectrum> hitRows, std::size_t referenceRow, std::span<const float> levels);

    /// Returns whether work remains.
    bool step(std::uint64_t budget);
    void runToEnd();

    /// The rows found, ascending, the reference among them.
    const std::vector<std::size_t>& similarRows() const noexcept { return similar; }

    float progress() const noexcept;

    /// How many distances were determined.
    std::uint64_t workCount() const noexcept;

private:
    enum class State { Done, Grouping, Clustering, ClusteringOutliers };

    void takeCluster();

    State state = State::Done;
    std::vector<map::HitSpectrum> rows;
    std::size_t reference = 0;
    std::vector<double> levelsDb;
    std::optional<HitGroupStage> grouping;
    std::optional<HitClusterer> clusterer;
    std::vector<std::size_t> similar;
    std::uint64_t earlierWork = 0;
};

} // namespace bt6::ui::edit
