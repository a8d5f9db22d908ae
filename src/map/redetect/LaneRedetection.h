#pragma once

#include "map/hits/DetectionRun.h"
#include "map/stamps/HitStamps.h"

namespace bt6::map {

/// Replaces the track map's hits in `range` by what the lane's feature columns give, except in `uncovered` stretches.
/// A hit that was there before keeps what was measured of it, and a new one gets what its stamp knows.
DetectionResult replaceHitsFromFrames(MapStore& store, HitStamps& stamps, const RangeSet& uncovered, int lane,
                                      Range range, const DetectionRunSettings& settings);

} // namespace bt6::map
