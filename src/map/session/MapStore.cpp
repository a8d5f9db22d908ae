/*
 * Answers questions that need several parts of the store at once, and makes the changes that must
 * keep those parts in step, such as raising `liveGeneration` when hits change. Coverage counts
 * frames and feature tracks count columns, so the methods that join the two convert between them.
 */
#include "map/session/MapStore.h"

namespace bt6::map {

bool MapStore::isEmpty() const noexcept
{
    return trackMap.hitCount() == 0 && trackMap.edits.empty() && kitMap.hitCount() == 0 && kitMap.edits.empty();
}

bool MapStore::isSuperseded(int lane, std::int64_t position) const noexcept
{
    return core::isLane(lane) && kit.lanes[lane].supersededPositions.contains(position);
}

RangeSet MapStore::laneCoverageView(int lane, MapKind kind) const
{
    if (!core::isLane(lane))
        return {};
    const auto frameOf = [width = columnFrames(decimation)](std::int64_t column) {
        // Dividing first avoids an overflow in the product; columns beyond the limit end at
        // `unknownLength`.
        return column > unknownLength / width ? unknownLength : column * width;
    };

    RangeSet covered;
    for (const Range columns : features(kind).excluded[lane])
        covered.add({frameOf(columns.start), frameOf(columns.end)});
    // With columns 256 frames wide, columns 10 to 20 cover frames 2560 to 5120, so an analysed
    // stretch of 2000 to 4000 leaves 2560 to 4000.
    RangeSet view = coverage(kind).rangesInState(lane, CoverageState::Analysed).intersection(covered);
    // Added after the intersection, so that pending stretches count even where there are no
    // columns yet.
    view.add(coverage(kind).pending[lane]);
    return view;
}

void MapStore::reanchorEdits(MapKind kind)
{
    if (kind == MapKind::Kit)
        refineKitAnchors(kitMap, kitFeatures, anchorTrace, traceSink);
    else
        trackMap.reanchorEdits(trackFeatures.columnViews());
}

int MapStore::refineHitsInRange(int lane, Range range)
{
    const int bound = refiner.refineHitsInRange(lane, range);
    // A call that binds no window leaves the generation alone, as no hit has changed.
    if (bound > 0)
        ++liveGeneration;
    return bound;
}

void MapStore::excludeColumns(MapKind kind, int lane, const RangeSet& frames)
{
    auto& set = kind == MapKind::Kit ? kitFeatures : trackFeatures;
    if (set.columnView(lane).empty())
        return;
    for (const Range range : frames)
        set.addExcluded(lane, columnsOf(range, map(kind).factor));
}

void MapStore::excludeAnalysedColumns(MapKind kind)
{
    for (int lane = 0; lane < core::laneCount; ++lane)
        excludeColumns(kind, lane, coverage(kind).rangesInState(lane, CoverageState::Analysed));
}

void MapStore::resetLiveHitState()
{
    // Has to be asked before the loop empties the indexes. The generation rises once, however many
    // lanes had archived hits.
    if (std::ranges::any_of(kit.lanes, [](const KitLane& lane) { return !lane.archiveIndex.empty(); }))
        ++liveGeneration;
    for (KitLane& lane : kit.lanes) {
        lane.archive.clear();
        lane.archiveIndex.clear();
        lane.lastSpan = {};
    }
}

} // namespace bt6::map
