#pragma once

#include "map/hits/CoverageTable.h"
#include "map/hits/HitMap.h"

namespace bt6::map {

/// Puts into the plan the edits that wait for their hit to be detected again, for the lanes to apply to live hits.
void feedEdits(const HitMap& map, const CoverageTable& coverage, TriggerPlan& plan);

} // namespace bt6::map
