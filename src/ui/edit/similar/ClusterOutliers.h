#pragma once

#include "ui/edit/similar/HitClusterer.h"

namespace bt6::ui::edit {

/// A cluster that holds most of a lane's loud hits tends to take in bleed as well. This finds, ascending, the members
/// of those of its tight sub-clusters that are unrecognised, or quieter than and unlike the main one. `reference` is
/// the hit compared with. `levelsDb` has one entry for each row, NaN where the level is unknown.
HitClusterer::Cluster findClusterOutliers(const HitClusterer::Cluster& cluster, std::size_t reference,
                                          std::span<const HitClusterer::Merge> merges,
                                          std::span<const map::HitSpectrum> rows, std::span<const double> levelsDb);

} // namespace bt6::ui::edit
