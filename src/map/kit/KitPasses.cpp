/*
 * Applies changes to the kit map for stretches of a lane: results of an analysis, a new threshold,
 * or audio that has changed. An analysis leaves its hits in the map and its candidates in the
 * seeded record, from which refilterKitLane later chooses again. Changed audio comes in through
 * applyHostSpans or forgetHeardOtherwise, and both end in invalidateLane, which clears hits,
 * ledger, features, tails and coverage together. Edits are anchored anew once the hits have gone,
 * and the rebuild is requested through the store or asked of the plan builder.
 */
#include "map/kit/KitPasses.h"

#include "engine/scan/ModelCandidate.h"

#include <algorithm>
#include <utility>

namespace bt6::map {
namespace {

std::uint64_t idAt(std::span<const HostSpan> spans, std::int64_t position) noexcept
{
    // The last span that starts at or before the position decides, and its end is exclusive. A gap
    // gives 0, the same as a span that plays nothing.
    const auto after = std::ranges::upper_bound(spans, position, {}, &HostSpan::start);
    return after != spans.begin() && position < std::prev(after)->end ? std::prev(after)->id : 0;
}

std::int64_t positionOf(const KitCandidateRow6& row) noexcept
{
    return row.hit.position;
}

} // namespace

RangeSet diffSpanLists(std::span<const HostSpan> before, std::span<const HostSpan> after)
{
    // Between two neighbouring boundaries neither list changes, so comparing the ids at the first
    // position settles the whole piece. With 0 to 100 as id 1 before, and 0 to 60 as id 1 and 60
    // to 100 as id 2 after, the pieces agree up to 60 and the change is 60 to 100.
    std::vector<std::int64_t> boundaries;
    for (const auto list : {before, after})
        for (const HostSpan& span : list)
            boundaries.insert(boundaries.end(), {span.start, span.end});
    std::ranges::sort(boundaries);

    RangeSet changes;
    for (std::size_t i = 1; i < boundaries.size(); ++i)
        if (idAt(before, boundaries[i - 1]) != idAt(after, boundaries[i - 1]))
            changes.add({boundaries[i - 1], boundaries[i]});
    return changes;
}

void KitPasses::applyKitLaneResult(int lane, const LaneResults& results, Range window, int tag,
                                   const core::SerialRing* windowSource)
{
    if (!core::isLane(lane))
        return;
    auto& ledger = store.kit.lanes[lane];

    mergeLaneFeatures(store.kitFeatures, lane, results);
    store.kitFeatures.addExcluded(lane, {results.firstColumn, std::ssize(results.columns)});
    // Comes before the hits are prepared, because they take over the rows of this record, whose
    // windows are by then in the store's own ring.
    storeSeededRecord(lane, results, window, tag, windowSource);

    auto hits = results.hits;
    for (Hit& hit : hits) {
        hit.lane = static_cast<std::uint8_t>(lane);
        // A hit with a row copies it whole, serial and tag included, so its window is not pushed
        // into the ring a second time.
        if (const auto* row = results.seeded ? ledger.seededRecord.seededRowAt(hit.position) : nullptr)
            hit = row->hit;
        else if (windowSource != nullptr && hit.captureSerial != 0)
            takeWindow(hit, windowSource->windowOf(hit.captureSerial));
        else
            hit.captureSerial = 0;
    }

    storeTails(lane, results, window, tag);
    ledger.parkedSerials.clear();
    ledger.forgetHistoryIn(window);
    store.kitMap.replaceHitsInRange(lane, hits, static_cast<std::uint32_t>(tag), window);
    store.kitCoverage.markQueued(lane, window);
    store.kitCoverage.markAnalysed(lane, window, tag);
    store.requests.kitRebuildRequested |= !window.empty();
}

void KitPasses::storeSeededRecord(int lane, const LaneResults& results, Range window, int tag,
                                  const core::SerialRing* windowSource)
{
    auto rows = results.candidates;
    // The stable sort keeps the analysis's order among candidates at one position, so unique
    // leaves the first listed. seededRowAt needs both the order and the unique positions.
    std::ranges::stable_sort(rows, {}, positionOf);
    rows.erase(std::ranges::unique(rows, {}, positionOf).begin(), rows.end());
    for (auto& row : rows) {
        Hit& hit = row.hit;
        hit.lane = static_cast<std::uint8_t>(lane);
        hit.tag = static_cast<std::uint32_t>(tag);
        // The lane is set above because takeWindow files the window under it. With no source ring
        // the window is empty, and the hit is marked as awaiting one.
        takeWindow(hit, windowSource != nullptr ? windowSource->matchingWindow(hit.captureSerial, lane, hit.position)
                                                : core::SerialRing::Window());
    }
    store.kit.lanes[lane].seededRecord = {results.seeded, window, tag, std::move(rows)};
}

void KitPasses::takeWindow(Hit& hit, core::SerialRing::Window window)
{
    hit.captureSerial = window.empty() ? 0 : store.captureRing.push(hit.lane, hit.position, window);
    if (window.empty())
        hit.set(Hit::WindowAwaited);
}

/// The analysis lists the best tail first.
void KitPasses::storeTails(int lane, const LaneResults& results, Range window, int tag)
{
    auto& cache = store.spectrumCache;
    cache.removeIf(lane, MapKind::Kit, window);
    // The pinned marker is released here too when it lies in the window, as the tail it stood for
    // belongs to the replaced analysis.
    if (window.contains(cache.markerSlot(lane, MapKind::Kit).position))
        cache.unpin(lane, MapKind::Kit);

    const auto isInside = [window](const TailCapture& tail) { return window.contains(tail.position); };
    for (TailCapture tail : results.tails) {
        tail.lane = static_cast<std::uint8_t>(lane);
        tail.map = MapKind::Kit;
        if (isInside(tail))
            cache.insert(std::move(tail));
    }

    const auto first = std::ranges::find_if(results.tails, isInside);
    if (first == results.tails.end())
        return;
    // A tail may have no hit at its position; it is then pinned with a velocity of 0.
    const auto hit = std::ranges::find(results.hits, first->position, &Hit::position);
    if (cache.pin(lane, MapKind::Kit, first->position, tag, hit != results.hits.end() ? hit->velocity : 0.0f))
        pins.traceLaneMarker(lane, MapKind::Kit, MarkerChange::Analysed);
}

KitPasses::Refiltered KitPasses::refilterKitLane(int lane, float minStrength, float detail)
{
    if (!core::isLane(lane) || !store.kit.lanes[lane].seededRecord.seeded)
        return Refiltered::NoCandidates;
    auto& ledger = store.kit.lanes[lane];
    auto& map = store.kitMap;

    // Comes out in the order of the rows, sorted by position, as the binary search below needs.
    const auto kept = hitsThatPass(lane, minStrength, detail);
    std::set<std::int64_t> dropped;
    // Hits without a candidate row stay, whatever the threshold. With rows at 100, 200 and 300, of
    // which 100 and 300 pass, and map hits at 100, 200 and 250, the hit at 200 is dropped, 250
    // stays and 300 is added.
    for (const Hit& hit : map.hitsIn(lane))
        if (ledger.seededRecord.seededRowAt(hit.position) != nullptr &&
            !std::ranges::binary_search(kept, hit.position, {}, &Hit::position))
            dropped.insert(hit.position);
    const auto isPresent = [&](const Hit& hit) { return map.findHitAt(lane, hit.position) != nullptr; };
    if (dropped.empty() && std::ranges::all_of(kept, isPresent))
        return Refiltered::Unchanged;

    // A dropped hit is marked as gone, and a kept one loses that mark, which an earlier and
    // stricter threshold may have set.
    ledger.supersededPositions.insert(dropped.begin(), dropped.end());
    for (const Hit& hit : kept)
        ledger.supersededPositions.erase(hit.position);
    store.kit.dropAnalysesIf(lane, [&](const auto& analysis) { return dropped.contains(analysis.resolvedPosition); });
    std::erase_if(map.lanes[lane].hits, [&](const Hit& hit) { return dropped.contains(hit.position); });
    // The dropped hits are already out, so the range to replace is empty.
    map.replaceHitsInRange(lane, kept, static_cast<std::uint32_t>(ledger.seededRecord.tag), {});
    ++store.liveGeneration;
    return Refiltered::Changed;
}

std::vector<Hit> KitPasses::hitsThatPass(int lane, float minStrength, float detail) const
{
    std::vector<Hit> hits;
    for (const auto& row : store.kit.lanes[lane].seededRecord.rows) {
        const engine::ModelCandidate candidate{.probability = row.probability, .threshold = row.threshold};
        if (row.hit.strength < minStrength || !candidate.passesDetail(detail))
            continue;
        // The ring may have overwritten the window since the analysis. The copy is then marked as
        // awaiting a new one, while the row in the record stays as it was.
        if (Hit& hit = hits.emplace_back(row.hit); !store.captureRing.holdsWindowOf(hit)) {
            hit.captureSerial = 0;
            hit.set(Hit::WindowAwaited);
        }
    }
    return hits;
}

void KitPasses::clearSeededRecord(int lane)
{
    if (core::isLane(lane))
        store.kit.lanes[lane].seededRecord = {};
}

RangeSet KitPasses::applyHostSpans(std::vector<HostSpan> spans, bool keepPlayback)
{
    store.playbackSeen |= !keepPlayback;
    std::erase_if(spans, [](const HostSpan& span) { return span.end <= span.start || span.id == 0; });
    // idAt searches by start, so both the new list and the one kept for the next call have to be
    // sorted.
    std::ranges::sort(spans, {}, &HostSpan::start);

    RangeSet changes;
    // The exchange returns the rate of the last call. On the first call, or after a change of
    // rate, the old positions cannot be compared, so no changes are reported and the known ranges
    // start afresh.
    if (std::exchange(hostSpansRate, store.sessionRate) == store.sessionRate)
        changes = diffSpanLists(hostSpans, spans);
    else
        knownAudioRanges.clear();

    // Until the user has done something, audio that appears is only the host still opening its document.
    if (!store.playbackSeen)
        changes = changes.intersection(knownAudioRanges);
    // Added after the intersection above; otherwise new audio would count as known at once. With 0
    // to 1000 known, audio that appears at 1000 to 2000 changes nothing before playback, but a
    // different id there in a later call does.
    for (const HostSpan& span : spans)
        knownAudioRanges.add({span.start, span.end});
    hostSpans = std::move(spans);

    invalidateHostRanges(changes);
    // releaseSuspendedEdits stands first so that it runs whether or not there are changes.
    if ((releaseSuspendedEdits() || !changes.empty()) && store.kitMode)
        plans.rebuildMap();
    return changes;
}

bool KitPasses::releaseSuspendedEdits()
{
    bool released = false;
    // The exchange clears the flag on every edit and tells whether any had it set.
    for (HitEdit& edit : store.kitMap.edits)
        released |= std::exchange(edit.skipAnchoring, false);
    if (released)
        store.reanchorEdits(MapKind::Kit);
    return released;
}

void KitPasses::invalidateHostRanges(const RangeSet& ranges)
{
    if (ranges.empty())
        return;
    for (int lane = 0; lane < core::laneCount; ++lane)
        invalidateLane(lane, ranges);
    // The edits are anchored anew only after all lanes have lost their hits, so that none is tied
    // to a hit about to go.
    if (!store.kitMap.edits.empty())
        store.reanchorEdits(MapKind::Kit);
    store.kitPlanCopy.reset();
    store.requests.kitRebuildRequested = true;
    ++store.liveGeneration;

    // What the engine has queued, or is about to, it heard before the change.
    if (port.hostPlaying() || store.wasPlaying)
        store.kit.excludedRanges.add(ranges);
}

bool KitPasses::forgetHeardOtherwise(const core::PerLane<RangeSet>& ranges)
{
    if (std::ranges::all_of(ranges, &RangeSet::empty))
        return false;
    for (int lane = 0; lane < core::laneCount; ++lane) {
        if (ranges[lane].empty())
            continue;
        // Read before invalidateLane, which invalidates the coverage of the same ranges. The
        // stretches are then put back as pending, so that closing the capture can still settle
        // them.
        const RangeSet heard = store.kitCoverage.pending[lane].intersection(ranges[lane]);
        invalidateLane(lane, ranges[lane]);
        for (const Range range : heard)
            store.kitCoverage.addPending(lane, range);
    }
    if (!store.kitMap.edits.empty())
        store.reanchorEdits(MapKind::Kit);
    store.kitPlanCopy.reset();
    store.requests.kitRebuildRequested = true;
    ++store.liveGeneration;
    return true;
}

void KitPasses::invalidateLane(int lane, const RangeSet& ranges)
{
    auto& ledger = store.kit.lanes[lane];
    auto& [hits, onsetMemory] = store.kitMap.lanes[lane];

    // The onset memory at an edit's own position survives the invalidation, though the hit there
    // is erased.
    std::set<std::int64_t> editPositions;
    for (const HitEdit& edit : store.kitMap.edits)
        if (edit.lane == lane)
            editPositions.insert(edit.position);
    std::erase_if(hits, [&](const Hit& hit) { return ranges.contains(hit.position); });
    std::erase_if(onsetMemory, [&](const auto& onset) {
        return ranges.contains(onset.first) && !editPositions.contains(onset.first);
    });

    // A pairing goes when either of its two positions lies in the ranges, as half of it would
    // point at a hit that is gone.
    const auto touchesRanges = [&](const auto& pair) {
        return ranges.contains(pair.first) || ranges.contains(pair.second);
    };
    std::erase_if(ledger.analysedToLive, touchesRanges);
    std::erase_if(ledger.liveToAnalysed, touchesRanges);
    store.kit.dropAnalysesIf(lane, [&](const SampleAnalysis& analysis) {
        return touchesRanges(std::pair(analysis.resolvedPosition, analysis.triggerPosition));
    });

    // A new threshold would bring them back as hits of audio that is gone.
    std::erase_if(ledger.seededRecord.rows, [&](const auto& row) { return ranges.contains(positionOf(row)); });

    for (const Range range : ranges) {
        ledger.forgetHistoryIn(range);
        eraseKeysIn(ledger.parkedSerials, range);
        eraseFeatures(lane, range);
        store.spectrumCache.removeIf(lane, MapKind::Kit, range);
        pins.unpinIn(lane, MapKind::Kit, range, MarkerChange::Invalidated);
    }
    store.kitCoverage.invalidateRanges(lane, ranges);
}

void KitPasses::eraseFeatures(int lane, Range frames)
{
    auto& features = store.kitFeatures;
    const Range columns = columnsOf(frames, store.decimation);
    // The range may reach beyond the stored columns, so the writes are clipped to those that
    // exist, while the exclusion is lifted for the whole range.
    const Range existing = columns.intersection({0, std::ssize(features.columns[lane])});
    for (auto column = existing.start; column < existing.end; ++column) {
        features.storeColumn(lane, column, {});
        features.storeBands(lane, column, {});
    }
    features.subtractExcluded(lane, {columns});
}

} // namespace bt6::map
