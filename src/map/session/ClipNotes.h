#pragma once

#include "map/session/MapStore.h"
#include "midi/clip/ClipRequest.h"

// Filling a MIDI clip with the hits of the track. `tracking` is each lane's velocity tracking, 0..1. Message thread.

namespace bt6::midi {

/// The triggers of the plan that the engine plays, each on the attack of its sample: where the sample starts, and
/// later by as much as the sample sounds before its attack. Null gives no notes.
void collectPublishedNotes(ClipRequest& request, const core::PerLane<float>& tracking, const map::TriggerPlan* plan);

/// For a clip of all lanes, the kit map's hits with their edits, each at the start of its attack. A clip of one lane
/// takes the published plan instead.
void collectMappedNotes(ClipRequest& request, const core::PerLane<float>& tracking, const map::MapStore& store,
                        const map::TriggerPlan* publishedPlan);

} // namespace bt6::midi
