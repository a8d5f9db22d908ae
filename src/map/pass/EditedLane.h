#pragma once

#include "engine/plan/DedupWindow.h"
#include "map/hits/HitMap.h"
#include "map/pass/LaneHit.h"
#include "map/pass/PassStats.h"

#include <optional>

namespace bt6::map {

/// The hits of one lane that are to sound.
struct EditedLane {
    std::vector<LaneHit> hits;  ///< by position; they point into the map
    std::vector<LaneHit> flams; ///< set aside
};

/// Applies the lane's edits, the map's threshold and, with a window, the rule against duplicates. In flam mode a
/// removed hit takes its duplicates with it. Counts in `stats` what each step did. The map holds all of the lane's
/// hits from the take's start up to `knownUntil` (`HitMap::floorsOf`).
EditedLane editLane(HitMap& map, int lane, const std::optional<DedupWindow>& window, PassStats& stats,
                    std::int64_t knownUntil = unknownLength);

} // namespace bt6::map
