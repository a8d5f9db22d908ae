#pragma once

#include "engine/plan/DedupWindow.h"
#include "map/hits/HitMap.h"
#include "map/pass/LaneHit.h"

namespace bt6::map {

/// The rule that follows from the map's minimum gap. With `flam`, only hits within 20 ms are duplicates, and the
/// others inside the gap are flams.
DedupWindow makeDedupWindow(const HitMap& map, bool flam) noexcept;

/// The rule of the kit map: onsets within 10 ms are one hit.
DedupWindow makeFixedDedupWindow(const HitMap& map) noexcept;

/// The rule that a map of this kind plays by: the kit map's fixed one, the track map's with flams told apart.
DedupWindow playedDedupWindow(const HitMap& map, MapKind kind) noexcept;

/// The least distance between two hits that both play: the retrigger time.
std::int64_t retriggerGap(const DedupWindow& window) noexcept;

/// Takes out of one lane the detected hits that repeat an earlier one or an edited one, and returns their number.
/// Flams are taken out too, and appended to `flams`. Added, edited and removed hits always stay.
int suppressDuplicates(std::vector<LaneHit>& laneHits, const DedupWindow& window,
                       std::vector<LaneHit>* flams = nullptr);

/// Takes out of one lane, sorted by position, the detected hits that no edit touched and that lie within the
/// retrigger time of where a hit was moved to: the moved hit takes their place, so that one spot never plays twice.
/// Returns their number.
int yieldToMovedHits(std::vector<LaneHit>& laneHits, const DedupWindow& window);

} // namespace bt6::map
