#pragma once

#include "map/analysis/AnalysisInput.h"
#include "map/analysis/LaneResults.h"
#include "map/pcm/PcmSource.h"
#include "map/windows/SerialRing.h"

// How the analysis of a whole stretch of audio gets into the track map. None of it rebuilds. Message thread.

namespace bt6::map {

class MapSession;

/// What a job has reserved of a lane. It ends in `applyLaneResults` or in `unqueueLaneRange`.
struct LaneRangeRequest {
    int lane = 0;
    Range range;
    RangeSet ranges; ///< the parts of `range` that were not analysed, or stale
};

LaneRangeRequest queueLaneRange(MapSession& session, int lane, Range range);

/// The reserved parts count as not analysed again.
void unqueueLaneRange(MapSession& session, const LaneRangeRequest& request);

/// Replaces what was known of the reserved parts. The results may have been made for another lane. `windowRing`, unless
/// null, is the one that their serials refer to.
void applyLaneResults(MapSession& session, const LaneRangeRequest& request, const LaneResults& results, int tag,
                      const core::SerialRing* windowRing);

/// The stretches that no audio covers count as analysed, and hold no hits.
void settleUncoveredRanges(MapSession& session, std::span<const Range> ranges, int tag);

/// Ends a pass: the next one's tag is higher, and the edits find their hits again.
void stampAndReanchor(MapSession& session, int tag);

/// The hits whose sound could become the lane's reference, the strongest first. None when it has one.
std::vector<TailWindow> pickRefineCandidates(const MapSession& session, int lane, Range range);

/// Measures what the lane measures of each stroke (a hi-hat's openness, a tom's pitch) for the lane's hits that carry
/// no such measure, as those moved here from another drum's lane, the way the lane's own pass does: from `source`, the
/// audio that the pass reads, and the hit's capture window. Returns how many got one.
int measureArticulations(MapSession& session, int lane, PcmSource& source, const AnalysisInput& input);

/// Whether the lane measures its strokes and holds one that `measureArticulations` would measure.
bool hasUnmeasuredStrokes(const MapSession& session, int lane) noexcept;

/// Takes the windows and sounds that a run fetched for existing hits. Returns how many hits got a window.
int applyRefinedWindows(MapSession& session, int lane, const LaneResults& results, const core::SerialRing* windowRing);

} // namespace bt6::map
