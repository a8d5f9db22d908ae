#pragma once

#include "engine/capture/CaptureRings.h"
#include "map/session/MapStore.h"

namespace bt6::map {

/// The lane's hits in the map that is playing that lack their capture window or, in the track map, their spectrum.
/// Only those that lack the spectrum name their onset.
engine::CaptureTargets captureTargetsOf(const MapStore& store, int lane);

} // namespace bt6::map
