/*
 * Lays what a run measured over a lane's stored feature track; columns before the run's first one
 * and beyond its last stay as they were.
 */
#include "map/analysis/LaneResults.h"

namespace bt6::map {

void mergeLaneFeatures(FeatureTrackSet& set, int lane, const LaneResults& results)
{
    if (!core::isLane(lane))
        return;
    const auto copyRange = [](const auto& from, auto& to, std::size_t first, std::size_t end) {
        // An empty range must stop here, as indexing `from[first]` could go past its end.
        if (first >= end)
            return;
        to.resize(std::max(to.size(), end));
        std::copy_n(&from[first], end - first, &to[first]);
    };
    const auto first = static_cast<std::size_t>(std::max<std::int64_t>(results.firstColumn, 0));
    // Counts whole rows only, and no more than there are columns: 10 columns with bands for 8 give
    // 8 rows.
    const auto bandRows = std::min(results.columns.size(), results.bands.size() / bandsPerColumn);
    copyRange(results.columns, set.columns[lane], first, results.columns.size());
    copyRange(results.bands, set.bands[lane], first * bandsPerColumn, bandRows * bandsPerColumn);
}

} // namespace bt6::map
