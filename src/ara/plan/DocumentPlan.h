#pragma once

#include "ara/plan/RegionTimeline.h"
#include "core/Lane.h"
#include "core/RangeSet.h"

#include <array>

namespace bt6::ara {

/// What one reader job analyses: one lane over one stretch of one region that plays unstretched, with the audio
/// heard just before it, on which the detectors settle.
struct PlanEntry {
    std::uint8_t lane = 0;
    std::int32_t sourceIndex = -1;
    std::int64_t sourceStart = 0;
    std::int64_t sourceEnd = 0;
    std::int64_t timelineStart = 0;
    std::int64_t timelineEnd = 0;
    /// Samples without a region since the previous stretch that has one; from the timeline's start without one.
    std::int64_t leadGap = 0;
    /// 1 when no stretch with a region comes before.
    std::int32_t leadFromStart = 0;
    /// The previous stretch's source, -1 when there is none or it plays stretched.
    std::int32_t leadSourceIndex = -1;
    std::int64_t leadSourceStart = 0;
    std::int64_t leadSourceEnd = 0;
    double leadRateRatio = 1.0;

    bool operator==(const PlanEntry&) const = default;
};

/// The analysis of a track's document: its jobs, one source after another, and the stretches that no region covers.
struct DocumentPlan {
    std::vector<PlanEntry> entries;
    std::vector<core::Range> uncoveredRanges;
    std::int64_t extent = 0;
};

/// Message thread. Time-stretched regions are never analysed: their stretches are in neither list.
DocumentPlan planDocumentAnalysis(std::span<const RegionSpan> regions, const core::PerLane<bool>& laneEnabled);

} // namespace bt6::ara
