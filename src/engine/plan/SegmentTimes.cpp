/*
 * Turns a source time into a track position by searching intervals of source time. `fromSegments`
 * gives each usable segment an interval, sorts these by source and first time and notes how far
 * the source's intervals reach so far. `find` walks back from the last interval that begins by the
 * wanted time and checks candidates exactly with `positionIn`. The intervals point into the
 * caller's span, whose order decides which match is first.
 */
#include "engine/plan/SegmentTimes.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace bt6::engine {
namespace {

constexpr double largestPosition = 9e18;

std::optional<std::int64_t> positionIn(const SourceSegment& segment, double sourceTime) noexcept
{
    const double exact = (sourceTime - segment.offset) / segment.scale;
    // Negated so that NaN fails too; the bound lies just under 2^63, beyond which `llround` has no
    // defined result.
    if (!(std::abs(exact) <= largestPosition))
        return std::nullopt;
    const std::int64_t position = std::llround(exact);
    // Tested after rounding: with an end of 100, 99.6 becomes 100 and is out.
    return position >= segment.start && position < segment.end ? std::optional(position) : std::nullopt;
}

constexpr auto sortKey = [](const auto& interval) { return std::pair(interval.sourceId, interval.firstTime); };

} // namespace

SegmentTimes SegmentTimes::fromSegments(std::span<const SourceSegment> segments)
{
    SegmentTimes times;
    auto& intervals = times.intervals;
    for (const auto& segment : segments) {
        // One frame wider at both ends, as the position is rounded.
        const double first = static_cast<double>(segment.start) * segment.scale + segment.offset - segment.scale;
        const double last = static_cast<double>(segment.end) * segment.scale + segment.offset + segment.scale;
        if (segment.sourceId != 0 && segment.scale > 0.0 && segment.start < segment.end && std::isfinite(first) &&
            std::isfinite(last))
            intervals.push_back({segment.sourceId, first, last, last, &segment});
    }
    std::ranges::sort(intervals, {}, sortKey);
    // After an interval 0 to 100, one from 10 to 20 gets 100 here, so a search for 50 passes it
    // and still reaches the longer one.
    for (std::size_t i = 1; i < intervals.size(); ++i)
        if (intervals[i].sourceId == intervals[i - 1].sourceId)
            intervals[i].furthestTime = std::max(intervals[i].lastTime, intervals[i - 1].furthestTime);
    return times;
}

SegmentTimes::Match SegmentTimes::find(std::uint32_t sourceId, double sourceTime, std::uint64_t wantedKey,
                                       std::int64_t wantedPosition) const noexcept
{
    Match match;
    if (sourceId == 0 || !std::isfinite(sourceTime))
        return match;

    const auto after = std::ranges::upper_bound(intervals, std::pair(sourceId, sourceTime), {}, sortKey);
    for (auto it = std::make_reverse_iterator(after);
         it != intervals.rend() && it->sourceId == sourceId && sourceTime < it->furthestTime; ++it) {
        const SourceSegment* segment = it->segment;
        const auto position = sourceTime < it->lastTime ? positionIn(*segment, sourceTime) : std::nullopt;
        if (!position)
            continue;
        // The walk goes by time, so addresses are compared to find the segment that comes first in
        // the span.
        if (wantedKey != 0 && segment->key == wantedKey && (match.keyed == nullptr || segment < match.keyed)) {
            match.keyed = segment;
            match.position = *position;
        }
        if (*position == wantedPosition && (match.inPlace == nullptr || segment < match.inPlace))
            match.inPlace = segment;
    }
    return match;
}

} // namespace bt6::engine
