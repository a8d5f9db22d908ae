#pragma once

#include "map/finish/WindowResult.h"
#include "map/hits/HitMap.h"
#include "map/windows/SerialRing.h"

namespace bt6::map::finish {

struct Replacement {
    int hits = 0;
    bool windowsMissing = false;
};

/// Replaces a lane's hits inside `ranges` by those of the result, under a new pass tag, and stores their windows.
/// A hit that is found again with the same window keeps its alignment. The map holds all of the lane's hits from the
/// take's start up to `knownUntil`.
Replacement takeFinishedHits(HitMap& map, core::SerialRing& ring, int lane, const Fst6& result, const RangeSet& ranges,
                             std::int64_t knownUntil);

} // namespace bt6::map::finish
