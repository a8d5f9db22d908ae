#pragma once

#include "map/TraceSink.h"
#include "map/hits/HitMap.h"

namespace bt6::map {

/// The last outcome traced for each edit, by id: whether its anchor was missing, and the anchor.
using AnchorTrace = std::map<std::uint32_t, std::pair<bool, std::int64_t>>;

/// Re-anchors the kit map's edits. A stem sounds a little different on every playback, so where the fingerprint no
/// longer fits, an edit still takes the hit it had, or the only one with its onset. Changed outcomes are traced.
void refineKitAnchors(HitMap& kitMap, const FeatureTrackSet& features, AnchorTrace& traced, const TraceSink& sink);

} // namespace bt6::map
