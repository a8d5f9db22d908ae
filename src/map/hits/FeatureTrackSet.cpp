/*
 * Stores feature columns, their bands and the excluded ranges for each lane, and hands the columns
 * out as views. The store methods lengthen a track on demand but do not consult the excluded
 * ranges, so a caller that must respect them asks `isExcluded` first, as `drainFeatureEvents`
 * does.
 */
#include "map/hits/FeatureTrackSet.h"

#include "dsp/math/Rounding.h"

namespace bt6::map {

Range columnsOf(Range frames, std::int64_t factor) noexcept
{
    // The end is rounded up, so that a column touched only in part counts. With a width of 4,
    // frames 5 to 9 give columns 1 to 3, end excluded. Floor division keeps this right for
    // negative frames too.
    const auto width = columnFrames(factor);
    const auto partial = dsp::floorModulo(frames.end, width) != 0 ? 1 : 0;
    return {dsp::floorDivide(frames.start, width),
            frames.end == unknownLength ? unknownLength : dsp::floorDivide(frames.end, width) + partial};
}

void FeatureTrackSet::storeColumn(int lane, std::int64_t column, const FeatureColumn& value)
{
    if (core::isLane(lane) && column >= 0)
        growTo(columns[lane], column) = value;
}

void FeatureTrackSet::storeBands(int lane, std::int64_t column, const FinePeaks& peaks)
{
    if (core::isLane(lane) && column >= 0)
        std::ranges::copy(peaks, growTo(bands[lane], column).begin());
}

void FeatureTrackSet::storeCandidate(int lane, std::int64_t column, const FeatureColumn& mark)
{
    if (!core::isLane(lane) || column < 0)
        return;
    auto& target = growTo(columns[lane], column);
    target.candidateValue = mark.candidateValue;
    target.candidateDetail = mark.candidateDetail;
    target.candidateOffset = mark.candidateOffset;
    // Set by OR, so that marks already on the column stay.
    target.marks |= FeatureColumn::Candidate;
}

void FeatureTrackSet::addExcluded(int lane, Range columnRange)
{
    if (core::isLane(lane))
        excluded[lane].add(Range{std::max<std::int64_t>(columnRange.start, 0), columnRange.end});
}

void FeatureTrackSet::subtractExcluded(int lane, const RangeSet& columnRanges)
{
    if (core::isLane(lane))
        excluded[lane].remove(columnRanges);
}

bool FeatureTrackSet::isExcluded(int lane, std::int64_t column) const noexcept
{
    return core::isLane(lane) && excluded[lane].contains(column);
}

void FeatureTrackSet::swapLanes(int a, int b) noexcept
{
    if (!core::isLane(a) || !core::isLane(b) || a == b)
        return;
    std::swap(columns[a], columns[b]);
    std::swap(bands[a], bands[b]);
    std::swap(excluded[a], excluded[b]);
}

ColumnView FeatureTrackSet::columnView(int lane) const noexcept
{
    return core::isLane(lane) ? ColumnView(columns[lane]) : ColumnView();
}

core::PerLane<ColumnView> FeatureTrackSet::columnViews() const noexcept
{
    core::PerLane<ColumnView> views;
    // Each view points into its lane's vector and copies nothing, so it lasts only until that
    // vector is resized.
    std::ranges::copy(columns, views.begin());
    return views;
}

} // namespace bt6::map
