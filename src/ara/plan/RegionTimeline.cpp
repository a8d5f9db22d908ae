/*
 * Places a document's regions on the session timeline in samples and works out which one is heard
 * where. `collectRegionSpans` walks the document and gives each span an ordinal; `flattenRegions`
 * sweeps over the region boundaries with a priority queue ranked by those ordinals. The resulting
 * segments point into the caller's region list, which must outlive them and stay in place.
 */
#include "ara/plan/RegionTimeline.h"

#include <algorithm>
#include <cmath>
#include <queue>

namespace bt6::ara {

namespace {

// Halves go up on both sides of zero: 2.5 gives 3 and -2.5 gives -2, so a shift by whole samples
// does not change the rounding.
std::int64_t roundedSamples(double value) noexcept
{
    return static_cast<std::int64_t>(std::floor(value + 0.5));
}

RegionSpan spanOf(const PlaybackRegion& region, const AudioSource& source, std::int32_t sourceIndex, double sessionRate,
                  std::int64_t ordinal) noexcept
{
    // The end is rounded from its own time, not as start plus rounded length, so a region ending
    // exactly when the next starts shares its boundary sample.
    const double playbackEnd = region.startInPlaybackSeconds + region.durationInPlaybackSeconds;
    return {.sourceIndex = sourceIndex,
            .start = roundedSamples(sessionRate * region.startInPlaybackSeconds),
            .end = roundedSamples(playbackEnd * sessionRate),
            .sourceStart = roundedSamples(source.sampleRate * region.startInModificationSeconds),
            .rateRatio = source.sampleRate / sessionRate,
            .unstretched = isUnstretched(region),
            .ordinal = ordinal};
}

} // namespace

bool isUnstretched(const PlaybackRegion& region) noexcept
{
    const double played = region.durationInPlaybackSeconds, recorded = region.durationInModificationSeconds;
    // The tolerance grows with the recorded length but never falls below a microsecond: 100 s may
    // differ by 0.0001 s, 0.5 s by 0.000001 s.
    return std::abs(played - recorded) <= std::max(std::abs(recorded), 1.0) * 1e-6;
}

CollectedRegions collectRegionSpans(const Document& document, double sessionRate, const RegionFilter& covers)
{
    CollectedRegions collected;
    for (const auto& source : document.sources) {
        if (source->deactivated)
            continue;
        // Taken after the check above, so the index counts active sources only.
        const auto sourceIndex = static_cast<std::int32_t>(collected.sources.size());
        collected.sources.push_back(source.get());
        for (const auto& modification : source->modifications) {
            if (modification->deactivated)
                continue;
            for (const auto& region : modification->regions) {
                // An empty filter lets every region through.
                if (!region || (covers && !covers(*region)))
                    continue;
                // Read before the push, so it equals the span's own index.
                const auto ordinal = std::ssize(collected.spans);
                collected.spans.push_back(spanOf(*region, *source, sourceIndex, sessionRate, ordinal));
                collected.regions.push_back(region.get());
            }
        }
    }
    return collected;
}

std::int64_t regionsExtent(std::span<const RegionSpan> regions) noexcept
{
    std::int64_t extent = 0;
    for (const auto& region : regions)
        if (region.start < region.end)
            extent = std::max(extent, region.end);
    return extent;
}

std::vector<TimelineSegment> flattenRegions(std::span<const RegionSpan> regions, std::int64_t extent)
{
    if (extent <= 0)
        return {};

    struct Interval {
        std::int64_t start;
        std::int64_t end;
        std::size_t index;
    };
    // With 0 and the extent always present, the segments reach from end to end even where no
    // region lies.
    std::vector<std::int64_t> boundaries{0, extent};
    std::vector<Interval> intervals;
    for (std::size_t index = 0; index < regions.size(); ++index) {
        const auto& region = regions[index];
        if (region.start >= region.end)
            continue;
        // A region from -100 to 50 counts as 0 to 50. One wholly outside the extent becomes empty
        // and is not queued.
        const std::int64_t start = std::clamp<std::int64_t>(region.start, 0, extent);
        const std::int64_t end = std::clamp<std::int64_t>(region.end, 0, extent);
        boundaries.push_back(start);
        boundaries.push_back(end);
        if (start < end)
            intervals.push_back({start, end, index});
    }
    std::ranges::sort(boundaries);
    boundaries.erase(std::unique(boundaries.begin(), boundaries.end()), boundaries.end());
    std::ranges::sort(intervals, [](const Interval& a, const Interval& b) {
        return a.start != b.start ? a.start < b.start : a.index < b.index;
    });

    // The region collected last is heard; on equal ordinals the earlier one in the list.
    const auto heardBelow = [&](const Interval& a, const Interval& b) {
        const auto ordinalA = regions[a.index].ordinal, ordinalB = regions[b.index].ordinal;
        // The queue keeps its greatest element on top, so "less" means heard below.
        return ordinalA != ordinalB ? ordinalA < ordinalB : a.index > b.index;
    };
    std::priority_queue<Interval, std::vector<Interval>, decltype(heardBelow)> heard(heardBelow);

    std::vector<TimelineSegment> segments;
    std::size_t next = 0;
    for (std::size_t b = 0; b + 1 < boundaries.size(); ++b) {
        const std::int64_t from = boundaries[b], to = boundaries[b + 1];
        while (next < intervals.size() && intervals[next].start <= from)
            heard.push(intervals[next++]);
        // Only the top matters. An ended interval buried under a louder-ranked one stays until it
        // surfaces. With A at 0 to 100 and a later B at 40 to 60, B's removal brings A back at 60.
        while (!heard.empty() && heard.top().end <= from)
            heard.pop();
        const RegionSpan* region = heard.empty() ? nullptr : &regions[heard.top().index];
        // The boundaries of a region hidden under another do not split the one that is heard.
        if (!segments.empty() && segments.back().end == from && segments.back().region == region)
            segments.back().end = to;
        else
            segments.push_back({from, to, region});
    }
    return segments;
}

} // namespace bt6::ara
