#pragma once

#include "engine/capture/CaptureRings.h"
#include "map/hits/FeatureTrackSet.h"

namespace bt6::map {

/// Writes what the engine has heard since the last call into the feature tracks, except into excluded columns.
/// Returns the number of events written; those that the kit's tracks refuse are counted in `rejected`.
/// Only for the thread that drains the rings.
int drainFeatureEvents(engine::CaptureRings& rings, FeatureTrackSet& trackSet, FeatureTrackSet& kitSet,
                       core::PerLane<int>* rejected = nullptr);

} // namespace bt6::map
