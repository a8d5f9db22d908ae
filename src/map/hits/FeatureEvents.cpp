/*
 * Empties the ring of marks into two sets of feature tracks: a range-mode event that is not an
 * onset mark goes to the kit's set, every other one to the track's.
 */
#include "map/hits/FeatureEvents.h"

namespace bt6::map {

int drainFeatureEvents(engine::CaptureRings& rings, FeatureTrackSet& trackSet, FeatureTrackSet& kitSet,
                       core::PerLane<int>* rejected)
{
    int applied = 0;
    rings.marks.drain([&](const engine::FeatureEvent& event) {
        if (!core::isLane(event.lane) || event.column < 0)
            return;
        const bool forKit = event.rangeMode && !event.onsetMark;
        FeatureTrackSet& set = forKit ? kitSet : trackSet;
        // A refused event writes nothing and stays out of the returned count.
        if (set.isExcluded(event.lane, event.column)) {
            if (forKit && rejected)
                ++(*rejected)[event.lane];
            return;
        }

        // An onset mark leaves the column's other features as they are.
        if (event.onsetMark) {
            set.storeCandidate(event.lane, event.column, event.frame);
        } else {
            set.storeColumn(event.lane, event.column, event.frame);
            set.storeBands(event.lane, event.column, event.finePeaks);
        }
        ++applied;
    });
    return applied;
}

} // namespace bt6::map
