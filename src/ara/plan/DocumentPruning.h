#pragma once

#include "ara/plan/DocumentPlan.h"
#include "map/MapSession.h"

namespace bt6::ara {

/// What a pruning removed.
struct PruneReport {
    std::int64_t hitsRemoved = 0;      ///< outside what the document still holds
    std::int64_t editsDetached = 0;    ///< edits newly cut off from their audio
    std::int64_t rangesCleared = 0;    ///< (lane, outside range) pairs
    std::int64_t extent = 0;           ///< the end of the timeline considered
    std::int64_t gapRangesCleared = 0; ///< (lane, uncovered range) pairs whose caches were dropped
    std::int64_t gapHitsRemoved = 0;

    bool operator==(const PruneReport&) const = default;
};

/// Message thread. At the start of a fresh pass over the document: forgets the track map's analysis of every lane
/// outside its planned stretches and the stretches without a region, which keep their coverage but lose their hits
/// and caches. Deleted, shortened, moved and time-stretched regions and a shorter document thus leave nothing behind.
PruneReport pruneOutsideDocument(map::MapSession& session, const DocumentPlan& plan, int tag);

/// Message thread. Drops the hits and caches of the track map's enabled lanes in these ranges.
void invalidateRanges(map::MapSession& session, std::span<const core::Range> ranges, PruneReport& report);

/// Message thread. A region changed over `range`: drops the caches of every lane there and cuts the edits in its
/// analysed parts off their hits. Returns those analysed parts, over the enabled lanes.
core::RangeSet invalidateAnalysedRange(map::MapSession& session, core::Range range,
                                       std::int64_t* editsDetached = nullptr);

} // namespace bt6::ara
