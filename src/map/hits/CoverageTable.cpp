/*
 * Keeps, for each lane, a sorted list of spans that says which parts of the timeline have been
 * analysed, and answers questions about it. The mark functions all go through `change`, which cuts
 * the spans at the ends of a range, rewrites those in a permitted state and joins equal neighbours
 * again. Pending ranges are held beside the spans until `takePending` marks them as analysed.
 * Calls with an invalid lane change nothing and get an empty or negative answer.
 */
#include "map/hits/CoverageTable.h"

namespace bt6::map {
namespace {

using enum CoverageState;
using Spans = std::vector<CoverageSpan>;

/// Cuts the span that holds the position in two. Returns the index of the first span that starts there or later.
std::size_t splitAt(Spans& spans, std::int64_t position)
{
    auto next = std::ranges::lower_bound(spans, position, {}, &CoverageSpan::start);
    // `next[-1]` is the last span that starts before the position, and is cut only if it reaches
    // beyond it. Cutting 0–100 at 40 gives 0–40 and 40–100 and returns 1; at 0 or at 100 nothing
    // is cut.
    if (next != spans.begin() && position < next[-1].end) {
        auto second = next[-1];
        second.start = next[-1].end = position;
        // The insertion may move the vector's storage, hence the copy in `second` and the new
        // value of `next`.
        next = spans.insert(next, second);
    }
    return static_cast<std::size_t>(next - spans.begin());
}

/// The spans of a range, after cutting at both its ends.
std::span<CoverageSpan> carve(Spans& spans, Range range)
{
    if (range.empty())
        return {};
    // The start is cut first, because a cut at the end inserts behind `first` and leaves that
    // index right. The other way round, `end` would be one short whenever the start is cut. The
    // returned view holds only until `spans` changes size.
    const auto first = splitAt(spans, range.start);
    const auto end = splitAt(spans, range.end);
    return std::span(spans).subspan(first, end - first);
}

// Works in place: `kept` never overtakes the span being read, which is a copy. Spans 0–10 and
// 10–20 become 0–20 if both state and tag are equal; with different tags they stay apart.
void mergeSpans(Spans& spans)
{
    std::size_t kept = 0;
    for (const CoverageSpan span : spans) {
        if (span.range().empty())
            continue;
        CoverageSpan* last = kept > 0 ? &spans[kept - 1] : nullptr;
        if (last && last->end == span.start && last->state == span.state && last->tag == span.tag)
            last->end = span.end;
        else
            spans[kept++] = span;
    }
    spans.resize(kept);
}

std::int64_t lastEnd(const CoverageLanes& lanes) noexcept
{
    std::int64_t end = 0;
    for (const auto& lane : lanes)
        for (const auto& span : lane)
            end = std::max(end, span.end);
    return end;
}

} // namespace

void CoverageTable::reset(std::int64_t length)
{
    timelineLength = length > 0 ? length : unknownLength;
    // Each lane needs a span over the whole timeline, since `carve` can only return pieces of
    // spans that exist.
    spans.fill({{0, timelineLength}});
    pending = {};
}

void CoverageTable::restoreSpans(const CoverageLanes& saved)
{
    auto lanes = saved;
    // A length already known wins, and what was saved beyond it is clipped. Otherwise the furthest
    // saved end serves, and if that is 0, `reset` makes the length unknown again.
    reset(timelineLength != unknownLength ? timelineLength : lastEnd(lanes));
    for (int lane = 0; lane < core::laneCount; ++lane) {
        // The saved spans are painted in order of their start, so where they overlap the later one
        // wins: 0–100 and then 50–80 leaves 0–50, 50–80 and 80–100. Gaps keep what `reset` put
        // there.
        std::ranges::stable_sort(lanes[lane], {}, &CoverageSpan::start);
        for (const auto& source : lanes[lane]) {
            for (auto& span : carve(spans[lane], source.range().intersection({0, timelineLength}))) {
                span.state = source.state <= Stale ? source.state : NotAnalysed;
                span.tag = source.tag;
            }
        }
        mergeSpans(spans[lane]);
    }
}

void CoverageTable::changeRate(const RateRatio& ratio)
{
    timelineLength = ratio.rescale(timelineLength);
    rescaleCoverageLanes(spans, ratio);
    for (int lane = 0; lane < core::laneCount; ++lane) {
        // A lane whose spans all shrank to nothing gets one over the whole timeline again, so that
        // later changes have something to cut.
        if (spans[lane].empty())
            spans[lane].push_back({0, timelineLength});
        mergeSpans(spans[lane]);

        RangeSet rescaled;
        for (const Range range : pending[lane])
            rescaled.add(Range{ratio.rescale(range.start), ratio.rescale(range.end)});
        pending[lane] = std::move(rescaled);
    }
}

void CoverageTable::swapLanes(int a, int b) noexcept
{
    if (!core::isLane(a) || !core::isLane(b) || a == b)
        return;
    std::swap(spans[a], spans[b]);
    std::swap(pending[a], pending[b]);
    std::swap(laneEnabled[a], laneEnabled[b]);
}

// Returns only what really changed. With 0–50 `NotAnalysed` and 50–100 `Analysed`, `markStale`
// over 0–100 returns 50–100. Changed spans also take the new tag.
RangeSet CoverageTable::change(int lane, Range range, std::initializer_list<CoverageState> from, CoverageState to,
                               int tag)
{
    RangeSet changed;
    if (!core::isLane(lane))
        return changed;
    for (auto& span : carve(spans[lane], range.intersection({0, timelineLength}))) {
        if (std::ranges::find(from, span.state) == from.end())
            continue;
        span.state = to;
        span.tag = tag;
        changed.add(span.range());
    }
    // Needed even when no span matched, because `carve` has already cut at the ends of the range.
    mergeSpans(spans[lane]);
    return changed;
}

void CoverageTable::markQueued(int lane, Range range)
{
    change(lane, range, {NotAnalysed, Stale}, Queued);
}

void CoverageTable::markAnalysed(int lane, Range range, int tag)
{
    // Only what is still `Queued` is accepted, so a result that arrives after its range was
    // invalidated does not bring it back.
    change(lane, range, {Queued}, Analysed, tag);
}

RangeSet CoverageTable::markStale(int lane, Range range)
{
    return change(lane, range, {Analysed}, Stale);
}

RangeSet CoverageTable::markStaleAll(Range range)
{
    RangeSet stale;
    for (int lane = 0; lane < core::laneCount; ++lane)
        if (laneEnabled[lane])
            stale.add(markStale(lane, range));
    return stale;
}

void CoverageTable::resetStale(int lane, Range range)
{
    change(lane, range, {Stale}, NotAnalysed);
}

void CoverageTable::markNotAnalysed(int lane, Range range)
{
    change(lane, range, {NotAnalysed, Queued, Analysed, Stale}, NotAnalysed);
}

void CoverageTable::invalidateRanges(int lane, const RangeSet& ranges)
{
    if (!core::isLane(lane))
        return;
    for (const Range range : ranges)
        markNotAnalysed(lane, range);
    // Without this a later `takePending` would mark the invalidated ranges as analysed.
    pending[lane].remove(ranges);
}

void CoverageTable::addPending(int lane, Range range)
{
    if (!core::isLane(lane))
        return;
    // `takePending` accepts only `NotAnalysed`, so stale spans have to be reset first or they
    // would stay stale.
    resetStale(lane, range);
    pending[lane].add(range.intersection({0, timelineLength}));
}

RangeSet CoverageTable::takePending(int lane, int tag, std::int64_t endMargin, std::int64_t startMargin)
{
    RangeSet taken;
    if (!core::isLane(lane))
        return taken;
    for (const Range range : pending[lane]) {
        // Each pending range is trimmed at both ends. With a start margin of 200 and an end margin
        // of 500, 1000–5000 is marked from 1200 to 4500. Negative margins count as 0.
        const Range trusted{range.start + std::max<std::int64_t>(startMargin, 0),
                            range.end - std::max<std::int64_t>(endMargin, 0)};
        taken.add(change(lane, trusted, {NotAnalysed}, Analysed, tag));
    }
    // The trimmed margins are dropped too; they keep their state until they are added again.
    pending[lane].clear();
    return taken;
}

CoverageState CoverageTable::stateAt(int lane, std::int64_t position) const noexcept
{
    if (!core::isLane(lane))
        return NotAnalysed;
    // Spans include their start but not their end: with 0–40 and 40–100, position 40 belongs to
    // the second.
    const auto next = std::ranges::upper_bound(spans[lane], position, {}, &CoverageSpan::start);
    return next != spans[lane].begin() && position < next[-1].end ? next[-1].state : NotAnalysed;
}

RangeSet CoverageTable::rangesInState(int lane, CoverageState state) const
{
    RangeSet ranges;
    if (core::isLane(lane))
        for (const auto& span : spans[lane])
            if (span.state == state)
                ranges.add(span.range());
    return ranges;
}

Range CoverageTable::withStrokesPastEnd(Range range) const noexcept
{
    // With a length of 1000, 400–1000 becomes open-ended, while 400–900 stays as it is.
    return timelineLength != unknownLength && range.end >= timelineLength ? Range{range.start, unknownLength} : range;
}

bool CoverageTable::isLaneComplete(int lane) const noexcept
{
    return core::isLane(lane) && timelineLength != unknownLength &&
           std::ranges::all_of(spans[lane], [](const CoverageSpan& span) { return span.state == Analysed; });
}

std::int64_t CoverageTable::analysedFromStart(int lane) const noexcept
{
    if (!core::isLane(lane))
        return 0;
    // Follows the spans from 0 to the first gap or other state: `Analysed` 0–300, `Stale` 300–400,
    // `Analysed` 400–900 gives 300. A lane analysed to its known end gives `unknownLength`, the
    // same open end as in `withStrokesPastEnd`.
    std::int64_t end = 0;
    for (const auto& span : spans[lane]) {
        if (span.state != Analysed || span.start != end)
            return end;
        end = span.end;
    }
    return timelineLength != unknownLength && end >= timelineLength ? unknownLength : end;
}

bool CoverageTable::isComplete() const noexcept
{
    for (int lane = 0; lane < core::laneCount; ++lane)
        if (laneEnabled[lane] && !isLaneComplete(lane))
            return false;
    // Disabled lanes do not count, so with none enabled the known length alone decides.
    return timelineLength != unknownLength;
}

void rescaleCoverageLanes(CoverageLanes& lanes, const RateRatio& ratio)
{
    for (auto& spans : lanes) {
        for (auto& span : spans) {
            span.start = ratio.rescale(span.start);
            span.end = ratio.rescale(span.end);
        }
        // Short spans can rescale to the same start and end. Their neighbours still meet, since
        // equal ends rescale to equal values.
        std::erase_if(spans, [](const CoverageSpan& span) { return span.range().empty(); });
    }
}

} // namespace bt6::map
