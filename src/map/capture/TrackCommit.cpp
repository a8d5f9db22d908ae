/*
 * Commits the candidates gathered during playback to the track map, lane by lane. Pending coverage
 * decides which stretches are rewritten; the candidates inside them are freed of repeats, turned
 * into hits and put in place of the old ones. Windows have to be noted before the commit, which
 * looks them up by exact position and then forgets them all. Candidates are used up even when no
 * stretch was pending.
 */
#include "map/capture/TrackCommit.h"

#include "map/pass/Duplicates.h"

namespace bt6::map {

bool TrackCommit::commitPendingTrackRanges()
{
    auto& map = store.trackMap;
    // The new tag is stored only if something was committed. With passOption at 4 the tag is 5,
    // and a call that finds nothing pending leaves 4, so the next call uses 5 again.
    const int tag = map.passOption + 1;

    bool committed = false;
    for (int lane = 0; lane < core::laneCount; ++lane) {
        // Dropped before takePending, so that what waited in a disabled lane is not committed.
        if (!map.laneEnabled[lane])
            store.trackCoverage.pending[lane].clear();
        const RangeSet ranges = store.trackCoverage.takePending(lane, tag);
        committed |= !ranges.empty();
        commitCapturedHits(lane, ranges, tag);
        store.excludeColumns(MapKind::Track, lane, ranges);
        // Candidates and heardOverTake may go only now, because commitCapturedHits reads both.
        store.candidates[lane].clear();
        store.heardOverTake[lane].clear();
    }
    // Counts up without a commit too, as the candidates are gone either way.
    ++store.candidateRevision;
    forgetWindows();
    if (!committed)
        return false;

    map.passOption = tag;
    store.reanchorEdits(MapKind::Track);
    // Has to follow the re-anchoring, which can still find hits in stale stretches.
    loseStaleEdits();
    for (int lane = 0; lane < core::laneCount; ++lane)
        if (map.laneEnabled[lane] && pins.pickReferenceHit(lane, MapKind::Track, tag))
            pins.traceLaneMarker(lane, MapKind::Track, MarkerChange::Captured);
    return true;
}

void TrackCommit::commitCapturedHits(int lane, const RangeSet& ranges, int tag)
{
    const auto candidates = distinctCandidates(lane, ranges);
    // Shared by all ranges, so each candidate is visited once; this needs candidates and ranges in
    // ascending order. With ranges 0 to 100 and 200 to 300 and candidates at 50 and 250, the first
    // range takes 50 and stops at 250, which the second then takes. A range without candidates
    // passes on an empty list.
    auto next = candidates.begin();
    for (const Range range : ranges) {
        std::vector<Hit> hits;
        for (; next != candidates.end() && next->position < range.end; ++next)
            hits.push_back(hitOf(lane, *next));
        store.trackMap.replaceHitsInRange(lane, hits, static_cast<std::uint32_t>(tag), range);
    }
    store.trackMap.dropHitsUnderFloor(lane, store.trackCoverage.analysedFromStart(lane));
}

/// By position. A loop plays every hit several times, and a stretch can begin in a hit that the map has already.
std::vector<CapturedCandidate> TrackCommit::distinctCandidates(int lane, const RangeSet& ranges)
{
    const auto window = makeDedupWindow(store.trackMap, true);
    const auto reach = window.lookAheadSpan();

    std::vector<CapturedCandidate> accepted;
    // Needs `accepted` sorted by position. Passing a position less one gives the first entry at or
    // after it.
    const auto firstAfter = [&](std::int64_t position) {
        return std::ranges::upper_bound(accepted, position, {}, &CapturedCandidate::position);
    };

    for (const CapturedCandidate& candidate : store.candidates[lane]) {
        if (candidate.skip || candidate.takenBack || !ranges.contains(candidate.position))
            continue;
        const auto isRepeated = [&](const auto& kept) {
            return window.isDuplicate(kept.position, kept.windowStart(window.factor), candidate.position,
                                      candidate.windowStart(window.factor));
        };
        // Map hits inside the ranges do not count as repeated, because the commit is about to
        // replace them.
        const auto staysAndIsRepeated = [&](const Hit& hit) { return !ranges.contains(hit.position) && isRepeated(hit); };

        // Both ends are within reach: for a candidate at 1000 and a reach of 100 this is 900 up to
        // and including 1100.
        const Range near{candidate.position - reach, candidate.position + reach + 1};
        const auto nearEnd = firstAfter(near.end - 1);
        const auto twin = std::find_if(firstAfter(near.start - 1), nearEnd, isRepeated);
        // A primary candidate takes the place of a secondary one that it repeats; in all other
        // pairings the one accepted first stays.
        const bool replaces = twin != nearEnd && twin->secondary && !candidate.secondary;
        if ((twin != nearEnd && !replaces) ||
            std::ranges::any_of(store.trackMap.hitsIn(lane, near), staysAndIsRepeated)) {
            ++droppedDuplicates[lane];
            continue;
        }
        if (replaces)
            accepted.erase(twin);
        // The place is looked up afresh, since the erase may have shifted it, and inserting there
        // keeps the order that commitCapturedHits walks by.
        accepted.insert(firstAfter(candidate.position), candidate);
    }
    return accepted;
}

Hit TrackCommit::hitOf(int lane, const CapturedCandidate& candidate) const
{
    Hit hit{.position = candidate.position,
            .velocity = candidate.velocity,
            .strength = candidate.strength,
            .flags = Hit::WithSoft,
            .openness = candidate.openness,
            .altVelocity = candidate.altVelocity,
            .onsetIndex = candidate.onsetIndex};
    hit.set(Hit::Flagged, candidate.passFlag);
    hit.set(Hit::ClearOfRing, candidate.clearOfRing);
    hit.set(Hit::OverOtherAudio, store.heardOverTake[lane].contains(candidate.position));
    if (candidate.hasCapture) {
        // The ring may have dropped the window since it was noted. The serial then stays 0, and
        // the hit is marked as awaiting its window.
        const auto found = captureIndex[lane].find(candidate.position);
        if (found != captureIndex[lane].end() && store.captureRing.contains(found->second))
            hit.captureSerial = found->second;
        hit.set(Hit::WindowAwaited, hit.captureSerial == 0);
    }
    return hit;
}

/// The hits there are of audio that is gone, though they are still in the map.
void TrackCommit::loseStaleEdits() noexcept
{
    for (HitEdit& edit : store.trackMap.edits)
        edit.anchorMissing |= store.trackMap.isEnabled(edit.lane) &&
                              store.trackCoverage.stateAt(edit.lane, edit.position) == CoverageState::Stale;
}

} // namespace bt6::map
