#pragma once

#include "core/Lane.h"
#include "map/hits/Timeline.h"
#include "map/rate/RateRatio.h"

namespace bt6::map {

enum class CoverageState : std::uint8_t { NotAnalysed, Queued, Analysed, Stale };

struct CoverageSpan {
    std::int64_t start = 0;
    std::int64_t end = 0;
    CoverageState state = CoverageState::NotAnalysed;
    int tag = 0; ///< of the pass that analysed it; its hits carry the same

    Range range() const noexcept { return {start, end}; }

    bool operator==(const CoverageSpan&) const = default;
};

using CoverageLanes = core::PerLane<std::vector<CoverageSpan>>;

/// Which parts of each lane have been analysed. A lane's spans tile the timeline, and ranges are clipped to it.
/// Lanes that do not exist give nothing and change nothing. One thread at a time.
class CoverageTable {
public:
    CoverageTable() { reset(0); }

    /// Nothing is analysed or pending. A length that is not positive is unknown.
    void reset(std::int64_t length);

    /// Takes saved spans, whatever their order. An unknown length becomes the end of the last.
    void restoreSpans(const CoverageLanes& saved);

    void changeRate(const RateRatio& ratio);
    void swapLanes(int a, int b) noexcept;

    /// Not analysed or stale becomes queued.
    void markQueued(int lane, Range range);

    /// Queued becomes analysed.
    void markAnalysed(int lane, Range range, int tag);

    /// Analysed becomes stale. Returns what did.
    RangeSet markStale(int lane, Range range);
    RangeSet markStaleAll(Range range);

    /// Stale becomes not analysed.
    void resetStale(int lane, Range range);

    /// Whatever it was becomes not analysed.
    void markNotAnalysed(int lane, Range range);

    /// The same, and the ranges are no longer pending either.
    void invalidateRanges(int lane, const RangeSet& ranges);

    /// Notes that playback has passed over the range.
    void addPending(int lane, Range range);

    /// Empties the lane's pending ranges. What was not analysed in them, less the margins, becomes so and is returned.
    RangeSet takePending(int lane, int tag, std::int64_t endMargin = 0, std::int64_t startMargin = 0);

    CoverageState stateAt(int lane, std::int64_t position) const noexcept;
    RangeSet rangesInState(int lane, CoverageState state) const;

    /// A hit lies where its capture window ends, up to a window after its stroke, so the strokes of a track's last
    /// moments lie past its end: a range that reaches the end of a known length goes on past it.
    Range withStrokesPastEnd(Range range) const noexcept;

    bool isLaneComplete(int lane) const noexcept;

    /// Where the lane's analysis first stops from the timeline's start, up to which the map holds all of its hits;
    /// `unknownLength` once the lane is analysed to its end.
    std::int64_t analysedFromStart(int lane) const noexcept;

    /// The length is known and every enabled lane is analysed from start to end.
    bool isComplete() const noexcept;

    std::int64_t timelineLength = unknownLength;
    CoverageLanes spans;
    core::PerLane<RangeSet> pending; ///< heard, but not yet taken into the map
    core::PerLane<bool> laneEnabled{true, true, true, true, true, true};

private:
    /// Gives the parts of `range` that are in one of the states `from` a new state, and returns them.
    RangeSet change(int lane, Range range, std::initializer_list<CoverageState> from, CoverageState to, int tag = 0);
};

/// Converts saved spans, dropping those that become empty.
void rescaleCoverageLanes(CoverageLanes& lanes, const RateRatio& ratio);

} // namespace bt6::map
