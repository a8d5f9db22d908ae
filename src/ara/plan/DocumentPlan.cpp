/*
 * Turns a track's regions into analysis jobs. `flattenRegions` decides which region is heard
 * where; an unstretched segment is then mapped to source samples, given its lead-in and copied
 * once per enabled lane. Segments without a region go to `uncoveredRanges`. Entries arise in
 * timeline order and are sorted by source at the end.
 */
#include "ara/plan/DocumentPlan.h"

#include <algorithm>
#include <cmath>

namespace bt6::ara {

namespace {

struct SourceStretch {
    std::int64_t start;
    std::int64_t end;
};

SourceStretch sourceStretchOf(const TimelineSegment& segment) noexcept
{
    const RegionSpan& region = *segment.region;
    // A segment may be only part of its region, so the offset counts from the region's own start,
    // which can lie before 0.
    const std::int64_t offset = segment.start - region.start;
    const std::int64_t length = segment.end - segment.start;
    if (std::abs(region.rateRatio - 1.0) < 1e-9) {
        const std::int64_t start = region.sourceStart + offset;
        return {start, start + length};
    }
    const auto scaled = [&](std::int64_t samples) {
        return region.sourceStart +
               static_cast<std::int64_t>(std::floor(static_cast<double>(samples) * region.rateRatio + 0.5));
    };
    // Both ends are scaled from the region's start, not the length by itself, so adjacent pieces
    // of a region meet exactly. At ratio 0.5 and `sourceStart` 0, offset 3 with length 4 gives 2
    // to 4.
    return {scaled(offset), scaled(offset + length)};
}

void fillLeadIn(PlanEntry& entry, std::span<const TimelineSegment> before) noexcept
{
    for (auto segment = before.rbegin(); segment != before.rend(); ++segment) {
        if (segment->region == nullptr) {
            entry.leadGap += segment->end - segment->start;
            continue;
        }
        const RegionSpan& region = *segment->region;
        if (region.unstretched && region.sourceIndex >= 0) {
            const auto stretch = sourceStretchOf(*segment);
            entry.leadSourceIndex = region.sourceIndex;
            entry.leadSourceStart = stretch.start;
            entry.leadSourceEnd = stretch.end;
            entry.leadRateRatio = region.rateRatio;
        }
        // The nearest segment with a region ends the search even when it is stretched; the source
        // index then stays -1 while `leadGap` keeps the silence counted so far.
        return;
    }
    entry.leadGap = entry.timelineStart;
    entry.leadFromStart = 1;
}

} // namespace

DocumentPlan planDocumentAnalysis(std::span<const RegionSpan> regions, const core::PerLane<bool>& laneEnabled)
{
    DocumentPlan plan;
    plan.extent = regionsExtent(regions);
    if (plan.extent <= 0)
        return plan;

    const auto segments = flattenRegions(regions, plan.extent);
    for (std::size_t index = 0; index < segments.size(); ++index) {
        const TimelineSegment& segment = segments[index];
        if (segment.region == nullptr) {
            plan.uncoveredRanges.push_back({segment.start, segment.end});
            continue;
        }
        if (!segment.region->unstretched)
            continue;
        const auto stretch = sourceStretchOf(segment);
        PlanEntry entry{.sourceIndex = segment.region->sourceIndex,
                        .sourceStart = stretch.start,
                        .sourceEnd = stretch.end,
                        .timelineStart = segment.start,
                        .timelineEnd = segment.end};
        fillLeadIn(entry, std::span(segments).first(index));
        for (int lane = 0; lane < core::laneCount; ++lane) {
            if (!laneEnabled[static_cast<std::size_t>(lane)])
                continue;
            entry.lane = static_cast<std::uint8_t>(lane);
            plan.entries.push_back(entry);
        }
    }
    // Equal keys, as when the same audio is used twice, stay in timeline order.
    std::ranges::stable_sort(plan.entries, [](const PlanEntry& a, const PlanEntry& b) {
        if (a.sourceIndex != b.sourceIndex)
            return a.sourceIndex < b.sourceIndex;
        if (a.sourceStart != b.sourceStart)
            return a.sourceStart < b.sourceStart;
        return a.lane < b.lane;
    });
    return plan;
}

} // namespace bt6::ara
