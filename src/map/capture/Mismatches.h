#pragma once

#include "engine/capture/CaptureRings.h"
#include "map/session/MapStore.h"

namespace bt6::map {

/// Playback has met other audio than the track map was made from. What was analysed there becomes stale, may be
/// captured again, and loses its edits for the time being. True when there was anything analysed.
bool applyMismatch(MapStore& store, const engine::MismatchSpan& mismatch);

} // namespace bt6::map
