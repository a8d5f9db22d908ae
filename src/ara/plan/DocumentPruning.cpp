/*
 * Removes from a track's map what the document no longer backs. `pruneOutsideDocument` clears each
 * enabled lane outside the planned and uncovered ranges, then passes the uncovered ones to
 * `invalidateRanges`, which drops hits and caches but leaves edits attached.
 * `invalidateAnalysedRange` handles a changed region: it drops caches and detaches edits, but
 * leaves hits and feature columns alone. The first two raise `liveGeneration` when they cleared a
 * range.
 */
#include "ara/plan/DocumentPruning.h"

#include <algorithm>

namespace bt6::ara {

namespace {

using core::Range;
using core::RangeSet;
using map::MapStore;

void erasePositionTable(MapStore& store, int lane, Range range)
{
    std::erase_if(store.trackMap.lanes[lane].onsetMemory,
                  [&](const auto& entry) { return range.contains(entry.first); });
}

/// The lane's cached sounds and its reference hit in the range.
void dropCaches(map::MapSession& session, int lane, Range range)
{
    session.store.spectrumCache.removeIf(lane, map::MapKind::Track, range);
    session.pins.unpinIn(lane, map::MapKind::Track, range, map::MarkerChange::Invalidated);
}

/// Zeroes the lane's feature columns over the range and lets playback fill them again; with `truncate`, a range
/// that reaches the end of the columns shortens them.
void clearCurve(MapStore& store, int lane, Range range, bool truncate)
{
    auto& features = store.trackFeatures;
    auto& columns = features.columns[lane];
    auto& bands = features.bands[lane];
    const Range touched = map::columnsOf(range, store.decimation);
    const std::int64_t first = std::max<std::int64_t>(touched.start, 0);
    const Range existing = Range{first, touched.end}.intersection({0, std::ssize(columns)});
    for (auto column = existing.start; column < existing.end; ++column) {
        features.storeColumn(lane, column, {});
        // The bands can cover fewer columns than `columns` does, hence the separate bound.
        if (column < std::ssize(bands) / static_cast<std::int64_t>(map::bandsPerColumn))
            features.storeBands(lane, column, {});
    }
    // Covers the whole touched range, not just the columns that exist, so exclusions beyond the
    // current end are subtracted too.
    features.subtractExcluded(lane, RangeSet{Range{first, touched.end}});
    // With 100 columns, touching 80 to 120 leaves 80 of them, while touching 80 to 90 only zeroes
    // those in place. The `min` below keeps the resize from growing bands that are already
    // shorter.
    if (truncate && touched.end >= std::ssize(columns) && first < std::ssize(columns)) {
        columns.resize(static_cast<std::size_t>(first));
        bands.resize(std::min(bands.size(), static_cast<std::size_t>(first) * map::bandsPerColumn));
    }
}

std::int64_t detachEdits(MapStore& store, int lane, const RangeSet& ranges)
{
    std::int64_t detached = 0;
    for (map::HitEdit& edit : store.trackMap.edits) {
        // Edits detached earlier are skipped, so the count holds only those newly cut off.
        if (edit.lane != lane || edit.has(map::HitEdit::Detached) || !ranges.contains(edit.position))
            continue;
        edit.set(map::HitEdit::Detached);
        ++detached;
    }
    return detached;
}

// Takes the furthest end of the plan, the known timeline length and the enabled lanes' content.
// Old results past a shortened document thereby fall inside the extent and can be cleared.
// Positions are inclusive, so a last hit at 999 gives 1000. Reading `back()` relies on hits being
// sorted by position.
std::int64_t extentOf(const MapStore& store, const DocumentPlan& plan)
{
    const map::HitMap& hits = store.trackMap;
    std::int64_t extent = std::max<std::int64_t>(0, plan.extent);
    if (hits.timelineLength != map::unknownLength)
        extent = std::max(extent, hits.timelineLength);
    for (int lane = 0; lane < core::laneCount; ++lane) {
        if (!hits.isEnabled(lane))
            continue;
        const auto& content = hits.lanes[lane];
        if (!content.hits.empty())
            extent = std::max(extent, content.hits.back().position + 1);
        if (!content.onsetMemory.empty())
            extent = std::max(extent, content.onsetMemory.rbegin()->first + 1);
    }
    for (const map::HitEdit& edit : hits.edits)
        if (hits.isEnabled(edit.lane) && !edit.has(map::HitEdit::Detached))
            extent = std::max(extent, edit.position + 1);
    return extent;
}

RangeSet keptRanges(const DocumentPlan& plan, int lane)
{
    RangeSet kept(plan.uncoveredRanges);
    for (const PlanEntry& entry : plan.entries)
        if (entry.lane == lane)
            kept.add(Range{entry.timelineStart, entry.timelineEnd});
    return kept;
}

} // namespace

PruneReport pruneOutsideDocument(map::MapSession& session, const DocumentPlan& plan, int tag)
{
    MapStore& store = session.store;
    // Comes before the early return, so the layout learns the spans even when there is nothing to
    // prune.
    session.layout.setDocumentSpans(RangeSet(plan.uncoveredRanges));

    PruneReport report;
    // Measured once before the loop, because clearing removes the very hits and edits that the
    // extent is derived from.
    report.extent = extentOf(store, plan);
    if (report.extent <= 0)
        return report;

    for (int lane = 0; lane < core::laneCount; ++lane) {
        if (!store.trackMap.isEnabled(lane))
            continue;
        // With 0 to 500 planned, 500 to 600 uncovered and an extent of 1000, the range 600 to 1000
        // is cleared. Stretched regions fall outside as well, since the plan lists them nowhere.
        const RangeSet outside = keptRanges(plan, lane).complement({0, report.extent});
        for (const Range range : outside) {
            erasePositionTable(store, lane, range);
            const auto hits = std::ssize(store.trackMap.hitsIn(lane, range));
            if (hits > 0) {
                store.trackMap.replaceHitsInRange(lane, {}, static_cast<std::uint32_t>(tag), range);
                report.hitsRemoved += hits;
            }
            report.editsDetached += detachEdits(store, lane, RangeSet{range});
            clearCurve(store, lane, range, true);
            dropCaches(session, lane, range);
            ++report.rangesCleared;
        }
    }
    if (report.rangesCleared > 0)
        ++store.liveGeneration;

    invalidateRanges(session, plan.uncoveredRanges, report);
    return report;
}

void invalidateRanges(map::MapSession& session, std::span<const Range> ranges, PruneReport& report)
{
    MapStore& store = session.store;
    std::vector<Range> sorted;
    // Empty ranges would otherwise count as cleared and raise the generation for nothing.
    std::ranges::copy_if(ranges, std::back_inserter(sorted), [](Range range) { return !range.empty(); });
    std::ranges::stable_sort(sorted, {}, &Range::start);

    for (int lane = 0; lane < core::laneCount; ++lane) {
        auto& hits = store.trackMap.lanes[lane].hits;
        if (!store.trackMap.isEnabled(lane) || hits.empty())
            continue;
        // One pass over the lane tests all ranges together, so a hit inside two overlapping ranges
        // is counted once.
        report.gapHitsRemoved += std::erase_if(hits, [&](const map::Hit& hit) {
            return std::ranges::any_of(sorted, [&](Range range) { return range.contains(hit.position); });
        });
    }

    std::int64_t cleared = 0;
    for (const Range range : sorted)
        for (int lane = 0; lane < core::laneCount; ++lane) {
            if (!store.trackMap.isEnabled(lane))
                continue;
            erasePositionTable(store, lane, range);
            // No truncation here: a gap at the end still belongs to the document, so its columns
            // are zeroed but kept.
            clearCurve(store, lane, range, false);
            dropCaches(session, lane, range);
            ++cleared;
        }
    report.gapRangesCleared += cleared;
    if (cleared > 0)
        ++store.liveGeneration;
}

RangeSet invalidateAnalysedRange(map::MapSession& session, Range range, std::int64_t* editsDetached)
{
    MapStore& store = session.store;
    RangeSet analysed;
    // The union over the enabled lanes: an edit is later detached even where only another lane was
    // analysed.
    for (int lane = 0; lane < core::laneCount; ++lane)
        if (store.trackMap.isEnabled(lane))
            analysed.add(store.trackCoverage.rangesInState(lane, map::CoverageState::Analysed).clipped(range));

    // Disabled lanes lose their caches too, unlike in the two functions above.
    for (int lane = 0; lane < core::laneCount; ++lane) {
        if (!range.empty())
            erasePositionTable(store, lane, range);
        dropCaches(session, lane, range);
    }

    std::int64_t detached = 0;
    if (!analysed.empty())
        for (int lane = 0; lane < core::laneCount; ++lane)
            if (store.trackMap.isEnabled(lane))
                detached += detachEdits(store, lane, analysed);
    if (editsDetached != nullptr)
        *editsDetached = detached;
    return analysed;
}

} // namespace bt6::ara
