/*
 * Carries out the changes that touch many parts of a `MapStore` at once: converting to another
 * rate, installing a saved state, swapping lanes, clearing one side and taking feature records.
 * The order within each function matters, because ratios are read from the maps' rates before
 * `convertMaps` runs and coverage is reset from the maps afterwards. Several of them raise
 * `liveGeneration` or `candidateRevision` once the data has changed.
 */
#include "map/session/StoreTransforms.h"

#include <utility>

namespace bt6::map {
namespace {

/// Decades at any rate, yet far enough from the limits that sums of positions cannot overflow.
constexpr Range reachableFrames{-(std::int64_t{1} << 52), std::int64_t{1} << 52};

/// Only a forged state has such things.
void dropUnreachable(HitMap& map)
{
    for (auto& [hits, onsetMemory] : map.lanes) {
        std::erase_if(hits, [](const Hit& hit) { return !reachableFrames.contains(hit.position); });
        std::erase_if(onsetMemory, [](const auto& onset) { return !reachableFrames.contains(onset.first); });
    }
    // An edit is dropped as a whole if any one of its three values is out of reach.
    std::erase_if(map.edits, [](const HitEdit& edit) {
        return !reachableFrames.contains(edit.position) || !reachableFrames.contains(edit.anchor) ||
               !reachableFrames.contains(edit.value);
    });
}

RangeSet rescaled(const RangeSet& ranges, const RateRatio& ratio)
{
    RangeSet converted;
    for (const Range range : ranges)
        converted.add(Range{ratio.rescale(range.start), ratio.rescale(range.end)});
    return converted;
}

void convertMaps(MapStore& store, int rate)
{
    // Until playback at the new rate has a fingerprint of its own, it is checked against the one heard before.
    if (!store.fingerprint.blocks.empty()) {
        // This has to happen before the conversion below, while `trackMap.rate` is still the rate
        // at which these blocks were heard. If the fingerprint is empty, an earlier one that is
        // already there stays.
        store.earlierFingerprint = std::exchange(store.fingerprint, {});
        store.earlierFingerprintRate = store.trackMap.rate;
    }
    store.rateTranslation =
        convertMapsToRate(store.trackMap, store.kitMap, rate, true, store.spectrumWorker, store.traceSink);
    store.kit.resetKitPassState();
    store.fingerprint = {};
}

void clearContent(HitMap& map)
{
    // Only hits, onset memory and edits go. Other fields such as the rate and the timeline length
    // stay, and `clearTrackSide` relies on the length afterwards.
    map.lanes = {};
    map.edits.clear();
}

void clearCandidates(MapStore& store)
{
    // While playing, each lane's `heardFrom` is moved past its candidates before they are dropped:
    // one at 1000 raises a value of 400 to 1001, and a value already higher stays.
    for (int lane = 0; lane < core::laneCount && store.wasPlaying; ++lane)
        for (const CapturedCandidate& candidate : store.candidates[lane])
            store.heardFrom[lane] = std::max(store.heardFrom[lane], candidate.position + 1);
    store.candidates = {};
    store.heardOverTake = {};
    ++store.candidateRevision;
}

void forgetKitHistory(MapStore& store)
{
    store.resetLiveHitState();
    store.kit.reset();
    store.anchorTrace.clear();
    store.kitPlanCopy.reset();
}

} // namespace

void changeRate(MapStore& store, int rate)
{
    // All ratios are worked out from the old rates, so the coverage is converted before the maps.
    // The kit map has a rate of its own and gets its own ratio.
    const auto change = GridChange::between(store.trackMap.rate, rate, true);
    store.trackCoverage.changeRate(change.ratio);
    store.kitCoverage.changeRate(RateRatio::between(store.kitMap.rate, rate));
    convertMaps(store, rate);

    // Candidates go through the same `change` as the track's coverage, so they stay in line with
    // it on the new grid.
    for (auto& lane : store.candidates)
        for (CapturedCandidate& candidate : lane)
            candidate.position = change.convert(candidate.position, candidate.onsetIndex);
    // The candidates heard over other audio are told by these when they are committed.
    for (RangeSet& heard : store.heardOverTake)
        heard = rescaled(heard, change.ratio);
    store.kit.forgetPlayedHits();
    store.anchorTrace.clear();
}

void installMapState(MapStore& store, MapState state)
{
    store.trackMap = std::move(state.trackMap);
    store.kitMap = std::move(state.kitMap);
    for (HitMap* map : {&store.trackMap, &store.kitMap}) {
        // The factor is worked out again from the rate, whatever the saved state held for it.
        map->factor = decimationFor(static_cast<float>(map->rate));
        dropUnreachable(*map);
    }

    // Playback extends the fingerprint from its origin on, so one before the track would take any amount of memory.
    store.fingerprint = {};
    store.earlierFingerprint = {};
    store.earlierFingerprintRate = 0;
    // With a negative or unreachable origin the blocks are not taken, and the session goes on with
    // no fingerprint.
    if (state.fingerprint.origin >= 0 && reachableFrames.contains(state.fingerprint.origin))
        store.fingerprint = {.origin = state.fingerprint.origin, .blocks = std::move(state.fingerprint.blocks)};
    store.playbackSeen = false;

    forgetKitHistory(store);
    clearCandidates(store);
    store.spectrumCache.reset();
    store.spectrumWorker.invalidate();
    store.rateTranslation = {};

    // The saved coverage is still in the rates of the saved maps. A track map at 44100 in a
    // session at 48000 needs the ratio between those two, which could no longer be read from the
    // map after `convertMaps`. That call also sets the fingerprint installed above aside as the
    // earlier one, so it must come after it.
    if (store.prepared && (store.trackMap.rate != store.sessionRate || store.kitMap.rate != store.sessionRate)) {
        rescaleCoverageLanes(state.trackCoverage, RateRatio::between(store.trackMap.rate, store.sessionRate));
        rescaleCoverageLanes(state.kitCoverage, RateRatio::between(store.kitMap.rate, store.sessionRate));
        convertMaps(store, store.sessionRate);
    }

    // Runs after any conversion, so the length is that at the session's rate. The spans come last
    // because the reset would otherwise discard them.
    store.trackCoverage.reset(store.trackMap.timelineLength);
    store.trackCoverage.laneEnabled = store.trackMap.laneEnabled;
    store.trackCoverage.restoreSpans(state.trackCoverage);
    store.kitCoverage = {};
    store.kitCoverage.restoreSpans(state.kitCoverage);
    store.excludeAnalysedColumns(MapKind::Kit);
}

bool installEarlierFingerprint(MapStore& store, SignalFingerprint fingerprint, int rate)
{
    const bool ownLayout = fingerprint.blockSize == SignalFingerprint().blockSize && fingerprint.origin >= 0 &&
                           reachableFrames.contains(fingerprint.origin) && !fingerprint.blocks.empty();
    // An earlier fingerprint that the store already has wins over the saved one, and on refusal
    // the store is left untouched.
    if (!store.earlierFingerprint.blocks.empty() || rate <= 0 || !ownLayout)
        return false;
    store.earlierFingerprint = std::move(fingerprint);
    store.earlierFingerprintRate = rate;
    return true;
}

void swapTrackLanes(MapStore& store, int a, int b)
{
    // The ring is relabelled while `hitsIn` still gives the hits by their old lanes. After
    // `swapLanes` the same loop would give each window the label it already had. Hits whose window
    // the ring no longer holds are passed over.
    for (const auto& [from, to] : {std::pair(a, b), std::pair(b, a)})
        for (const Hit& hit : store.trackMap.hitsIn(from))
            if (store.captureRing.holdsWindowOf(hit))
                store.captureRing.relabel(hit.captureSerial, to);

    store.trackMap.swapLanes(a, b);
    store.trackCoverage.swapLanes(a, b);
    store.trackFeatures.swapLanes(a, b);
    store.windowBlocks.swapLanes(a, b);
    store.spectrumCache.swapLanes(a, b);
    store.spectrumWorker.swapLanes(a, b);
    // Everything that is kept per lane has to be swapped along with the map, or candidates would
    // end up with the hits of the other instrument.
    std::swap(store.candidates[a], store.candidates[b]);
    std::swap(store.heardOverTake[a], store.heardOverTake[b]);
    ++store.liveGeneration;
}

void clearTrackSide(MapStore& store)
{
    clearContent(store.trackMap);
    store.trackFeatures.clearAll();
    // The timeline length outlives `clearContent`, so the coverage starts empty over the same
    // length as before.
    store.trackCoverage.reset(store.trackMap.timelineLength);
    store.fingerprint = {};
    store.earlierFingerprint = {};
    store.earlierFingerprintRate = 0;
    store.lastFlamPositions = {};
    store.windowBlocks.clear();
    store.spectrumCache.reset();
    store.spectrumWorker.invalidate();
    clearCandidates(store);
    ++store.liveGeneration;
}

void clearKitSide(MapStore& store)
{
    clearContent(store.kitMap);
    store.kitMap.passOption = 0;
    store.kitFeatures.clearAll();
    store.kitCoverage = {};
    // The cache is shared with the track map, so only the kit's entries are removed here, whereas
    // `clearTrackSide` resets all of it.
    for (int lane = 0; lane < core::laneCount; ++lane)
        store.spectrumCache.removeIf(lane, MapKind::Kit, wholeTimeline);
    store.spectrumCache.pinned = {};
    forgetKitHistory(store);
    ++store.liveGeneration;
}

int installFeatureRecords(MapStore& store, std::vector<FeatureTrackRecord> records, bool kitOnly)
{
    // Records that cannot be used go first, so the lane is a valid index below and the size at the
    // end is the number taken.
    std::erase_if(records, [kitOnly](const FeatureTrackRecord& record) {
        return !core::isLane(record.lane) || record.columns.empty() || (kitOnly && record.set == MapKind::Track);
    });

    if (!kitOnly)
        store.trackFeatures.clearAll();
    store.kitFeatures.clearAll();
    for (FeatureTrackRecord& record : records) {
        // If two records name the same set and lane, the later one replaces the earlier, though
        // both are counted.
        auto& set = record.set == MapKind::Track ? store.trackFeatures : store.kitFeatures;
        set.columns[record.lane] = std::move(record.columns);
        set.bands[record.lane] = std::move(record.bands);
    }

    if (!kitOnly)
        store.excludeAnalysedColumns(MapKind::Track);
    store.excludeAnalysedColumns(MapKind::Kit);
    // Moving the columns and bands out of the records does not change how many records there are,
    // so the size is still right below.
    ++store.liveGeneration;
    return static_cast<int>(records.size());
}

} // namespace bt6::map
