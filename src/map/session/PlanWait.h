#pragma once

#include "engine/plan/TriggerPlan.h"
#include "engine/transport/TransportSnapshot.h"

namespace bt6::map {

/// Whether an offline render has to wait before a block, because the plan is not final there: a hit is still being
/// measured, or the lane has since found another polarity. `laneInverted` may be null. Without a valid position,
/// anything unfinished counts. Any thread; never allocates.
bool planNeedsWait(const TriggerPlan* plan, const engine::TransportSnapshot& block, int frames,
                   const core::PerLane<bool>* laneInverted) noexcept;

} // namespace bt6::map
