#pragma once

#include "engine/plan/SegmentTimes.h"
#include "map/hits/HitMap.h"

// How an edit stays on its audio when the host moves that along the track.

namespace bt6::map {

using engine::SourceSegment;

/// Notes where in its source the edit lies, unless that is known already or cannot be. With `clearKeyOutside`, an edit
/// that lies in none of the segments (sorted by start) is never bound later. True when it was bound.
bool stampFromSegments(HitEdit& edit, std::span<const SourceSegment> segments, bool clearKeyOutside) noexcept;

enum class Relocation { Unchanged, Moved, Lost, Reattached };

/// Takes a bound edit to where its source material now lies, or detaches it when that is gone.
Relocation relocate(HitEdit& edit, const engine::SegmentTimes& times) noexcept;

/// The hit that the edit changes is going to be detected anew, and will then be found by its window start.
void awaitRedetectedHit(HitEdit& edit, MapKind kind) noexcept;

/// Of the hit that the edit changes; `noPosition` when it changes none or the onset is not known.
std::int64_t editedWindowStart(const HitMap& map, const HitEdit& edit) noexcept;

/// Remembers the onset index that gives a hit at `position` this window start, if there is one.
void restoreWindowOffset(HitMap& map, int lane, std::int64_t position, std::int64_t windowStart);

} // namespace bt6::map
