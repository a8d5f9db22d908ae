/*
 * Carries the results of lane analyses into the session's store. `queueLaneRange` reserves what
 * needs work, and the request then goes to `applyLaneResults`, or to `unqueueLaneRange` to give it
 * back. Later refinement adds tails, windows and articulations to hits that are already on the
 * track map. Changes to a lane's hits or windows raise `liveGeneration`.
 */
#include "map/analysis/LaneCommit.h"

#include "map/MapSession.h"
#include "map/analysis/HitBuilder.h"
#include "map/analysis/HitTails.h"

#include <algorithm>

namespace bt6::map {
namespace {

/// Keeps the sounds of the lane's hits in `ranges`, and makes the best of them its reference.
void storeTails(MapSession& session, int lane, const LaneResults& results, const RangeSet& ranges, int tag)
{
    auto& store = session.store;
    for (TailCapture tail : results.tails) {
        tail.lane = static_cast<std::uint8_t>(lane);
        tail.map = MapKind::Track;
        // Asks the track map for the hit, so the new hits must be in place before the tails are
        // stored.
        if (ranges.contains(tail.position) && store.trackMap.findHitAt(lane, tail.position) != nullptr)
            store.spectrumCache.insert(std::move(tail));
    }
    if (session.pins.pickReferenceHit(lane, MapKind::Track, tag))
        session.pins.traceLaneMarker(lane, MapKind::Track, MarkerChange::Analysed);
}

Hit withSessionWindow(Hit hit, int lane, const core::SerialRing* from, core::SerialRing& to)
{
    const auto window = from != nullptr ? from->windowOf(hit.captureSerial) : core::SerialRing::Window();
    // The hit had a window, but it can't be had from `from`; a hit whose serial was 0 is not
    // marked.
    if (window.empty() && hit.captureSerial != 0)
        hit.set(Hit::WindowAwaited);
    // A serial counts within its own ring, so the copy gets a new one from the session's ring.
    hit.captureSerial = window.empty() ? 0 : to.push(lane, hit.position, window);
    return hit;
}

} // namespace

LaneRangeRequest queueLaneRange(MapSession& session, int lane, Range range)
{
    auto& coverage = session.store.trackCoverage;
    // Read before `markQueued` touches the states asked for here. If 0 to 40 of a range of 0 to
    // 100 is analysed and the rest is stale or not analysed, the request's `ranges` cover 40 to
    // 100 while its `range` stays whole.
    LaneRangeRequest request{lane, range, coverage.rangesInState(lane, CoverageState::NotAnalysed).clipped(range)};
    request.ranges.add(coverage.rangesInState(lane, CoverageState::Stale).clipped(range));
    coverage.markQueued(lane, range);
    return request;
}

// Stale parts come back as not analysed too; their earlier state is not kept.
void unqueueLaneRange(MapSession& session, const LaneRangeRequest& request)
{
    for (const Range range : request.ranges)
        session.store.trackCoverage.markNotAnalysed(request.lane, range);
}

void applyLaneResults(MapSession& session, const LaneRangeRequest& request, const LaneResults& results, int tag,
                      const core::SerialRing* windowRing)
{
    auto& store = session.store;
    const int lane = request.lane;
    mergeLaneFeatures(store.trackFeatures, lane, results);
    store.trackFeatures.addExcluded(lane, {results.firstColumn, std::ssize(results.columns)});

    for (const Range requested : request.ranges) {
        // The run may have found hits outside the requested ranges. Those are left out, and the
        // old hits there stay as they are.
        const Range range = store.trackCoverage.withStrokesPastEnd(requested);
        store.spectrumCache.removeIf(lane, MapKind::Track, range);
        if (range.contains(store.spectrumCache.markerSlot(lane, MapKind::Track).position))
            store.spectrumCache.unpin(lane, MapKind::Track);

        std::vector<Hit> hits;
        for (const Hit& hit : results.hits)
            if (range.contains(hit.position))
                hits.push_back(withSessionWindow(hit, lane, windowRing, store.captureRing));
        store.trackMap.replaceHitsInRange(lane, hits, static_cast<std::uint32_t>(tag), range);

        // The hits under these edits have just been replaced, so the edits may be anchored anew by
        // `reanchorEdits`.
        for (HitEdit& edit : store.trackMap.edits)
            if (edit.lane == lane && range.contains(edit.position))
                edit.skipAnchoring = false;
    }
    store.trackCoverage.markAnalysed(lane, request.range, tag);
    // Needs the coverage just marked, since the floor depends on how far the lane is analysed from
    // the start. It precedes `storeTails`, so that a dropped hit leaves no tail.
    store.trackMap.dropHitsUnderFloor(lane, store.trackCoverage.analysedFromStart(lane));
    storeTails(session, lane, results, request.ranges, tag);
    ++store.liveGeneration;
}

void settleUncoveredRanges(MapSession& session, std::span<const Range> ranges, int tag)
{
    const RangeSet uncovered(ranges);
    session.layout.setDocumentSpans(uncovered);
    auto& store = session.store;
    const Range timeline{0, store.trackCoverage.timelineLength};
    for (const Range range : uncovered)
        for (int lane = 0; lane < core::laneCount; ++lane) {
            if (!store.trackCoverage.laneEnabled[lane])
                continue;
            // Just the parts not analysed or stale are emptied; hits in parts already analysed
            // stay.
            const auto request = queueLaneRange(session, lane, range);
            for (const Range reserved : request.ranges)
                store.trackMap.replaceHitsInRange(lane, {}, static_cast<std::uint32_t>(tag), reserved);
            // Clipped to the timeline: 900 to 1200 on a timeline of 1000 is marked from 900 to
            // 1000.
            store.trackCoverage.markAnalysed(lane, range.intersection(timeline), tag);
        }
}

// Belongs after the lanes' results are applied, as that replaces hits and clears `skipAnchoring`.
// The tag kept here is the one `applyRefinedWindows` later stores its tails under.
void stampAndReanchor(MapSession& session, int tag)
{
    session.store.trackMap.passOption = tag;
    session.store.reanchorEdits(MapKind::Track);
}

std::vector<TailWindow> pickRefineCandidates(const MapSession& session, int lane, Range range)
{
    const auto& store = session.store;
    // A lane that already has its reference marker needs no candidates.
    if (!core::isLane(lane) || store.spectrumCache.markerSlot(lane, MapKind::Track).set)
        return {};

    // Hits left out here also don't count as neighbours, so they neither spoil a hit's isolation
    // nor cut its tail short.
    std::vector<Hit> firm;
    std::ranges::copy_if(store.trackMap.hitsIn(lane, range), std::back_inserter(firm), [&](const Hit& hit) {
        return !std::ranges::binary_search(store.lastFlamPositions[lane], hit.position) &&
               store.trackCoverage.stateAt(lane, hit.position) == CoverageState::Analysed;
    });
    return chooseTailWindows(firm, store.trackMap.rate, store.trackMap.factor);
}

bool hasUnmeasuredStrokes(const MapSession& session, int lane) noexcept
{
    if (lane != core::Lane::Hat && lane != core::Lane::Toms)
        return false;
    const auto& store = session.store;
    return std::ranges::any_of(store.trackMap.lanes[lane].hits, [&](const Hit& hit) {
        return hit.openness < 0.0f && store.captureRing.holdsWindowOf(hit);
    });
}

int measureArticulations(MapSession& session, int lane, PcmSource& source, const AnalysisInput& input)
{
    auto& store = session.store;
    if (!hasUnmeasuredStrokes(session, lane))
        return 0;

    // Given no ring, because the windows are already in the session's.
    HitBuilder builder(source, lane, input, nullptr);
    int count = 0;
    for (Hit& hit : store.trackMap.lanes[lane].hits) {
        if (hit.openness >= 0.0f || !store.captureRing.holdsWindowOf(hit))
            continue;
        hit.openness = builder.measureArticulation(
            {hit.position - input.start, store.captureRing.windowOf(hit.captureSerial), hit.onsetIndex, hit.strength});
        // A hit that could not be measured keeps a negative openness and is tried again on the
        // next call.
        count += hit.openness >= 0.0f;
    }
    store.liveGeneration += count > 0;
    return count;
}

int applyRefinedWindows(MapSession& session, int lane, const LaneResults& results, const core::SerialRing* windowRing)
{
    auto& store = session.store;
    if (!core::isLane(lane) || windowRing == nullptr)
        return 0;

    storeTails(session, lane, results, {wholeTimeline}, store.trackMap.passOption);

    int count = 0;
    for (const auto& [position, serial] : results.windowRefs) {
        // Matched by lane and position as well as serial, so that a hit is not given another hit's
        // window.
        const auto window = windowRing->matchingWindow(serial, lane, position);
        const Hit* hit = store.trackMap.findHitAt(lane, position);
        // A hit that still has its window keeps it, and nothing is pushed for it.
        if (!window.empty() && hit != nullptr && !store.captureRing.holdsWindowOf(*hit))
            count += store.refiner.attachCapture(lane, position, store.captureRing.push(lane, position, window));
    }
    store.liveGeneration += count > 0;
    return count;
}

} // namespace bt6::map
