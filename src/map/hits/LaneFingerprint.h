#pragma once

#include "map/hits/FeatureTrackSet.h"

namespace bt6::map {

/// A hash of the lane's shape from 25 ms before a position to 25 ms after it, by which an edit knows its hit again.
/// It does not depend on the gain. 0 for silence, and only for that.
std::uint64_t laneFingerprint(ColumnView columns, std::int64_t position, int rate, int factor) noexcept;

} // namespace bt6::map
