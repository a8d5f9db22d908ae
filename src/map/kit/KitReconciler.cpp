/*
 * Merges what a running playback hears into the kit map. Confirmed hits enter through
 * addConfirmedKitHit: in analysed coverage they are set aside and paired with the analysed hit,
 * elsewhere they replace what stood at their position. Stretches heard enter through
 * applyCaptureSpan, which removes hits of other sources that the run should have found and did
 * not, and archives their analyses. closeKitCapture settles a run's pending coverage, and
 * rebuildArchiveIndex ties archived analyses to the hits that succeeded them. Identity across runs
 * rests on window starts that agree within a tolerance, since positions may differ.
 */
#include "map/kit/KitReconciler.h"

#include <algorithm>
#include <map>
#include <ranges>
#include <utility>

namespace bt6::map {
namespace {

constexpr std::size_t maxParkedSerials = 4096;

// Only hits near an edit are traced.
constexpr std::uint16_t traceHitAdded = 0x0340;
constexpr std::uint16_t traceHitSpared = 0x0341;
constexpr std::uint16_t traceHitSuperseded = 0x0342;

/// The last hits of a run may not have been reported yet, and its first sound may be the middle of one.
constexpr std::int64_t unsettledStartMs = 10;
constexpr std::int64_t unsettledEndMs = 100;
/// A return into a ring cuts it at the run's first sample, and the onset search may place that edge a little after it.
constexpr std::int64_t runEdgeMs = 1;

// Returns 0 for a hit without a recorded source. applyCaptureSpan turns away spans with rangeId 0,
// so such a hit is not mistaken for one of the current run.
std::int64_t sourceOf(const KitLane& lane, std::int64_t position) noexcept
{
    const auto found = lane.hitSource.find(position);
    return found != lane.hitSource.end() ? found->second : 0;
}

/// Of what the lane has played live for a hit; null for none.
const SampleAnalysis* newestAnalysisOf(const KitLane& lane, std::int64_t position, auto accept)
{
    // The list is ordered by trigger position, so the newest has to be found by its sequence.
    const SampleAnalysis* newest = nullptr;
    for (const SampleAnalysis& analysis : lane.sampleAnalyses)
        if (analysis.resolvedPosition == position && !analysis.wasPlanned() && accept(analysis) &&
            (newest == nullptr || analysis.sequence > newest->sequence))
            newest = &analysis;
    return newest;
}

} // namespace

void KitReconciler::offerWindow(int lane, std::int64_t position, std::uint32_t serial, bool incomplete)
{
    Hit* hit = store.kitMap.findHitAt(lane, position);
    if (hit == nullptr || store.captureRing.holdsWindowOf(*hit)) {
        // The window is parked when its hit has yet to come, and also when the hit still holds a
        // window; addConfirmedKitHit picks it up if the hit is heard again.
        auto& parked = store.kit.lanes[lane].parkedSerials;
        parked[position] = serial;
        // The map is ordered by position, so past 4096 entries the one with the lowest position
        // goes, not the oldest.
        if (parked.size() > maxParkedSerials)
            parked.erase(parked.begin());
    } else if (!incomplete) {
        hit->captureSerial = serial;
        store.requests.kitRebuildRequested = true;
    }
}

void KitReconciler::addConfirmedKitHit(const engine::CaptureJob& confirmed)
{
    const int lane = confirmed.lane;
    const auto position = confirmed.position;
    auto& ledger = store.kit.lanes[lane];
    auto& map = store.kitMap;

    // Taken before the early returns, so that a hit that is turned away leaves no parked window
    // behind.
    const auto parkedSerial = ledger.takeParkedSerial(position);
    const bool hasOnset = isOnsetIndex(confirmed.onsetIndex);
    const auto windowStart = hasOnset ? windowStartOf(position, confirmed.onsetIndex, store.decimation) : position;
    if (store.kit.excludedRanges.contains(position))
        return;
    // The window start decides, not the position, so a hit that begins inside analysed coverage
    // counts as analysed even if its position lies past the end. It is kept in heardOverMap in
    // case takeHeardHits wants it later.
    if (store.kitCoverage.stateAt(lane, windowStart) == CoverageState::Analysed) {
        heardOverMap.add(confirmed, parkedSerial);
        return pairWithAnalysedHit(confirmed, windowStart);
    }

    // A run that began in the middle of a sound, as at a return into a stroke's ring, can hear its edge as a stroke
    // that began before the run, or on its first sample: such a hit is kept as heard until a later run hears it from
    // before, unless an earlier run has settled where it would stand.
    const bool beganBeforeRun =
        confirmed.rangeStart >= 0 && windowStart < confirmed.rangeStart + store.sessionRate * runEdgeMs / 1000;
    // At 48000 Hz the edge is 48 frames: for a run that starts at 10000, a window start below
    // 10048 counts as begun before it.
    if (beganBeforeRun && store.kitCoverage.stateAt(lane, position) == CoverageState::Analysed)
        return;

    // Read before replaceHitsInRange changes the lane's hits. If no new window was parked, the hit
    // keeps the serial of the one it replaces.
    const Hit* earlier = map.findHitAt(lane, position);
    const Hit hit{.position = position,
                  .velocity = confirmed.velocity,
                  .strength = confirmed.level,
                  .captureSerial = parkedSerial == 0 && earlier != nullptr ? earlier->captureSerial : parkedSerial,
                  .altVelocity = confirmed.onsetRms,
                  .onsetIndex = confirmed.onsetIndex};
    if (editNearKitPosition(lane, position))
        store.trace(traceHitAdded, {lane, position, hasOnset ? windowStart : noPosition, confirmed.onsetIndex,
                                    confirmed.level, confirmed.rangeId, earlier != nullptr});

    // The range is a single frame, so neighbouring hits stay; the raised passOption gives the hit
    // a tag of its own.
    map.replaceHitsInRange(lane, {&hit, 1}, static_cast<std::uint32_t>(++map.passOption), {position, position + 1});
    if (beganBeforeRun) {
        // A hit at 10500 sets this to 10501, and closeKitCapture then leaves the stretch before it
        // unsettled. Of several such hits the furthest counts.
        auto& until = ledger.unsettledUntil[confirmed.rangeId];
        until = std::max(until, position + 1);
    }
    // The lane now has a hit that its last analysis did not choose, so refilterKitLane must report
    // no candidates until the next analysis.
    ledger.seededRecord = {};
    // The source protects the hit from supersedeKitHit when the same run's stretch comes in.
    ledger.hitSource[position] = confirmed.rangeId;
    ledger.supersededPositions.erase(position);
    ++store.liveGeneration;
}

void KitReconciler::takeHeardHits(const core::PerLane<RangeSet>& ranges)
{
    for (const auto& [hit, serial] : heardOverMap.takeIn(ranges)) {
        // addConfirmedKitHit looks for the window among the parked serials, so it is put back
        // there first.
        if (serial != 0)
            store.kit.lanes[hit.lane].parkedSerials[hit.position] = serial;
        // Where the coverage still counts as analysed, the hit goes back into heardOverMap, so the
        // caller has to have the ranges invalidated first.
        addConfirmedKitHit(hit);
    }
    // Of the runs that heard a hit, as a loop's passes, the last one's measurements are of the audio there now; of
    // those the first stands, as it does for a hit that is taken in as it is heard.
    std::map<std::pair<int, std::int64_t>, std::uint32_t> lastRun;
    for (const HeardOpenness& heard : heardOpenness)
        if (ranges[heard.lane].contains(heard.position)) {
            auto& run = lastRun[{heard.lane, heard.position}];
            run = std::max(run, heard.run);
        }
    std::erase_if(heardOpenness, [&](const HeardOpenness& heard) {
        if (!ranges[heard.lane].contains(heard.position))
            return false;
        Hit* hit = store.kitMap.findHitAt(heard.lane, heard.position);
        // A negative openness means none is known yet, so the first value of the last run fills it
        // and later ones find it taken. With 0.2 from run 1, then 0.5 and 0.6 from run 2, the hit
        // gets 0.5. Notes in the ranges are dropped whether they were used or not.
        if (hit != nullptr && hit->openness < 0.0f && heard.run == lastRun[{heard.lane, heard.position}])
            hit->openness = heard.value;
        return true;
    });
}

void KitReconciler::noteHeardOpenness(int lane, const engine::LaneHitEvent& event, float value)
{
    if (store.kitCoverage.stateAt(lane, event.windowStart) != CoverageState::Analysed)
        return;
    // The run number is provisional: applyCaptureSpan raises it if the stretch that covers the hit
    // turns out to belong to a newer run.
    heardOpenness.push_back({lane, event.hitPosition, value, runsHeard[lane]});
    ++unsettledOpenness;
    if (heardOpenness.size() > maxHeardHits)
        heardOpenness.pop_front();
    unsettledOpenness = std::min(unsettledOpenness, heardOpenness.size());
}

/// The analysed hit stays, but can now borrow the sound that was captured for the live one.
void KitReconciler::pairWithAnalysedHit(const engine::CaptureJob& hit, std::int64_t windowStart)
{
    auto& ledger = store.kit.lanes[hit.lane];
    // Counts even when no analysed hit matches, as the hit was heard in analysed coverage either
    // way.
    ++ledger.analysedConfirmations;
    const auto analysed = findUniqueWindowMatch(hit.lane, windowStart);
    if (!analysed)
        return;
    // The analysed hit may have been paired with another live position before, which would
    // otherwise go on pointing to it.
    if (const auto older = ledger.analysedToLive.find(*analysed); older != ledger.analysedToLive.end())
        ledger.liveToAnalysed.erase(older->second);
    ledger.analysedToLive[*analysed] = hit.position;
    ledger.liveToAnalysed[hit.position] = *analysed;
}

bool KitReconciler::applyCaptureSpan(const engine::CaptureJob& span)
{
    if (span.rangeId == 0)
        return false;
    if (span.rangeId != newestRunId[span.lane]) {
        newestRunId[span.lane] = span.rangeId;
        ++runsHeard[span.lane];
    }
    // A run's first hits may be played before its first stretch comes in: what the stretch covers is of this run.
    for (HeardOpenness& heard : heardOpenness | std::views::drop(heardOpenness.size() - unsettledOpenness))
        if (heard.lane == span.lane && heard.position >= span.position && heard.position < span.end)
            heard.run = runsHeard[span.lane];
    // What an earlier run heard in the stretch, as a loop's earlier pass, is older than what this run hears there.
    heardOverMap.dropOtherRuns(span.lane, {span.position, span.end}, span.rangeId);
    bool removedAny = false;
    // With 400 to 600 excluded, a stretch from 0 to 1000 is applied as 0 to 400 and 600 to 1000,
    // so hits in the excluded part are neither removed nor covered.
    for (const Range part : store.kit.excludedRanges.complement({span.position, span.end}))
        removedAny |= applySpanPart(span, part);
    return removedAny;
}

bool KitReconciler::applySpanPart(const engine::CaptureJob& span, Range part)
{
    const int lane = span.lane;
    auto& ledger = store.kit.lanes[lane];
    // A new run closes the one before it, and has to do so before its own stretch is added, or
    // both would be settled as one.
    if (ledger.pendingCaptureId != 0 && ledger.pendingCaptureId != span.rangeId)
        closeKitCapture(lane);
    ledger.pendingCaptureId = span.rangeId;
    ledger.lastSpan = {span.rangeId, part.end};
    store.kitCoverage.addPending(lane, part);

    // Collected before anything is erased: supersedeKitHit still needs the sample analyses to
    // archive them, and the loop walks the hits themselves.
    std::set<std::int64_t> removed;
    for (const Hit& hit : store.kitMap.hitsIn(lane, part))
        if (supersedeKitHit(hit, span, part))
            removed.insert(hit.position);
    if (removed.empty())
        return false;

    std::erase_if(store.kitMap.lanes[lane].hits, [&](const Hit& hit) { return removed.contains(hit.position); });
    store.kit.dropAnalysesIf(lane, [&](const auto& analysis) { return removed.contains(analysis.resolvedPosition); });
    ledger.seededRecord = {};
    ++store.liveGeneration;
    return true;
}

bool KitReconciler::supersedeKitHit(const Hit& hit, const engine::CaptureJob& span, Range part)
{
    const int lane = hit.lane;
    auto& ledger = store.kit.lanes[lane];
    const auto source = sourceOf(ledger, hit.position);
    // A hit that this run has heard again carries its rangeId since addConfirmedKitHit, so the
    // run's hits must come in before the stretch that covers them. Analysed hits are not removed
    // for being missed.
    if (source == span.rangeId || store.kitCoverage.stateAt(lane, hit.position) == CoverageState::Analysed)
        return false;

    // Without an onset index the window start is unknown, so the earliest possible one is assumed,
    // a whole window before the position. That spares the hit in case of doubt.
    const int onsetIndex = store.kitMap.onsetIndexAt(lane, hit.position);
    const auto windowStart = onsetIndex == noOnset ? hit.position - windowFrames(store.decimation)
                                                   : windowStartOf(hit.position, onsetIndex, store.decimation);
    const bool traced = editNearKitPosition(lane, hit.position);

    // The run began after this hit did, so it could not have found it.
    if (windowStart < span.rangeStart) {
        if (traced)
            store.trace(traceHitSpared, {lane, hit.position, windowStart, source, span.rangeStart, part.start, part.end});
        return false;
    }

    if (traced)
        store.trace(traceHitSuperseded,
                    {lane, hit.position, windowStart, source, span.rangeId, span.rangeStart, part.start, part.end});
    // An archived hit is found again by its window start, so one without an onset is not worth
    // keeping.
    if (onsetIndex != noOnset)
        archive(hit, windowStart, span.rangeId);
    ledger.supersededPositions.insert(hit.position);
    ledger.hitSource.erase(hit.position);
    return true;
}

void KitReconciler::archive(const Hit& hit, std::int64_t windowStart, std::int64_t source)
{
    auto& ledger = store.kit.lanes[hit.lane];
    const auto* analysis = newestAnalysisOf(ledger, hit.position, [](const auto&) { return true; });
    // The hit may itself stand for an archived one and have inherited an analysis through the
    // index. The higher sequence wins, and a hit that has neither is not archived.
    if (const auto indexed = ledger.archiveIndex.find(hit.position); indexed != ledger.archiveIndex.end())
        if (analysis == nullptr || indexed->second.sequence > analysis->sequence)
            analysis = &indexed->second;
    if (analysis != nullptr)
        ledger.archive.push_back({hit.position, windowStart, source, *analysis});
}

void KitReconciler::closeKitCapture(int lane)
{
    auto& ledger = store.kit.lanes[lane];
    auto& pending = store.kitCoverage.pending[lane];
    // Takes the stretch up to the end of the hits that began before the run out of the pending
    // coverage, so that it is not settled. With pending from 10000 and an end of 10501, settling
    // starts at 10501.
    if (const auto unsettled = ledger.unsettledUntil.find(ledger.pendingCaptureId);
        unsettled != ledger.unsettledUntil.end() && !pending.empty())
        pending.remove({pending.begin()->start, unsettled->second});
    // Entries of lower run ids are dropped along with this one, which relies on later runs having
    // higher ids.
    std::erase_if(ledger.unsettledUntil, [&](const auto& run) { return run.first <= ledger.pendingCaptureId; });
    const auto framesIn = [this](std::int64_t ms) { return store.sessionRate * ms / 1000; };
    // At 48000 Hz the margins are 4800 frames at the end and 480 at the start.
    const RangeSet closed = store.kitCoverage.takePending(lane, store.kitMap.passOption, framesIn(unsettledEndMs),
                                                          framesIn(unsettledStartMs));
    store.requests.kitRebuildRequested |= !closed.empty();
    store.excludeColumns(MapKind::Kit, lane, closed);
    ledger.pendingCaptureId = 0;
}

std::int64_t KitReconciler::resolveKitPosition(int lane, const engine::LaneHitEvent& event) const noexcept
{
    // A planned hit, one with a map hit at its very position, and one outside analysed coverage
    // keep their own position. The others take that of the analysed hit that matches, or their own
    // if none or several do.
    if (event.origin == engine::HitOrigin::PreMapped || store.kitMap.findHitAt(lane, event.hitPosition) != nullptr ||
        store.kitCoverage.stateAt(lane, event.windowStart) != CoverageState::Analysed)
        return event.hitPosition;
    return findUniqueWindowMatch(lane, event.windowStart).value_or(event.hitPosition);
}

/// Those whose onset could lie within the tolerance of `windowStart`.
std::span<const Hit> KitReconciler::hitsAround(int lane, std::int64_t windowStart) const noexcept
{
    const auto tolerance = windowTolerance(store.sessionRate);
    // A hit's position can lie up to a window after its window start, so the search reaches that
    // much further to the right.
    return store.kitMap.hitsIn(lane, {windowStart - tolerance, windowStart + windowFrames(store.decimation) + tolerance});
}

std::optional<std::int64_t> KitReconciler::findUniqueWindowMatch(int lane, std::int64_t windowStart) const noexcept
{
    std::optional<std::int64_t> match;
    for (const Hit& hit : hitsAround(lane, windowStart)) {
        const int onsetIndex = store.kitMap.onsetIndexAt(lane, hit.position);
        const auto start = onsetIndex == noOnset ? hit.position : store.kitMap.windowStartAt(lane, hit.position);
        // The exchange stores this match and returns the one before, so a second hit within the
        // tolerance ends the search with none: an ambiguous pairing is worse than no pairing. A
        // match at position 0 still counts, as the optional is tested and not its value.
        if (std::abs(start - windowStart) <= windowTolerance(store.sessionRate) && std::exchange(match, hit.position))
            return std::nullopt;
    }
    return match;
}

bool KitReconciler::editNearKitPosition(int lane, std::int64_t position) const noexcept
{
    // An edit is near if its position or its anchor is within reach, since the two can lie apart
    // once the edit is tied to a hit.
    const auto isNear = [&, reach = windowFrames(store.decimation) + editReach(store.kitMap.rate)](std::int64_t other) {
        return std::abs(other - position) <= reach;
    };
    return std::ranges::any_of(store.kitMap.edits, [&](const HitEdit& edit) {
        return edit.lane == lane && (edit.kind == HitEditKind::Remove || edit.modifiesHit()) &&
               (isNear(edit.position) || (edit.anchor != noPosition && isNear(edit.anchor)));
    });
}

void KitReconciler::recordSampleAnalysis(int lane, SampleAnalysis analysis)
{
    auto& analyses = store.kit.lanes[lane].sampleAnalyses;
    // Relies on the list being sorted by trigger position. Several analyses may share a trigger,
    // and the resolved position and the instrument tell them apart.
    const auto atTrigger = std::ranges::equal_range(analyses, analysis.triggerPosition, {},
                                                    [](const auto& each) { return each.triggerPosition; });
    const auto same = std::ranges::find_if(atTrigger, [&](const SampleAnalysis& other) {
        return other.resolvedPosition == analysis.resolvedPosition && other.instrumentId == analysis.instrumentId;
    });
    if (same != atTrigger.end())
        *same = analysis;
    else
        analyses.insert(same, analysis);
    ++store.kit.kitCacheRevision;
    ++store.liveGeneration;
}

void KitReconciler::rebuildArchiveIndex(int lane, std::int64_t instrumentId)
{
    auto& ledger = store.kit.lanes[lane];
    // The archive serves the run that was heard last, so what other runs removed is dropped first.
    std::erase_if(ledger.archive, [&](const ArchivedKitHit& hit) { return hit.source != ledger.lastSpan.source; });

    // Counted before the entries are filtered. Two archived hits with the same window start cannot
    // be told apart, so neither is used.
    std::map<std::int64_t, int> sharingOnset;
    for (const ArchivedKitHit& hit : ledger.archive)
        ++sharingOnset[hit.windowStart];

    std::map<std::int64_t, SampleAnalysis> index;
    std::erase_if(ledger.archive, [&](const ArchivedKitHit& hit) {
        const bool usable = hit.analysis.instrumentId == instrumentId && sharingOnset[hit.windowStart] == 1;
        const auto key = usable ? indexKeyOf(lane, hit) : std::nullopt;
        if (key)
            index.emplace(*key, hit.analysis);
        return !key;
    });

    // Comparing position and sequence is enough to see a change, so a rebuild with the same
    // outcome does not raise liveGeneration.
    const auto identity = [](const auto& entry) { return std::pair(entry.first, entry.second.sequence); };
    if (!std::ranges::equal(index, ledger.archiveIndex, {}, identity, identity))
        ++store.liveGeneration;
    ledger.archiveIndex = std::move(index);
}

/// The position of the hit that has replaced it, or its own while playback has yet to pass it.
std::optional<std::int64_t> KitReconciler::indexKeyOf(int lane, const ArchivedKitHit& archived) const
{
    const auto& ledger = store.kit.lanes[lane];
    std::optional<std::int64_t> successor;
    for (const Hit& hit : hitsAround(lane, archived.windowStart)) {
        // The successor must come from the run that removed the archived hit and have an onset of
        // its own. Two that fit make the archived hit unusable.
        const bool succeeds = sourceOf(ledger, hit.position) == archived.source &&
                              store.kitMap.onsetIndexAt(lane, hit.position) != noOnset &&
                              std::abs(store.kitMap.windowStartAt(lane, hit.position) - archived.windowStart) <=
                                  windowTolerance(store.sessionRate);
        if (succeeds && std::exchange(successor, hit.position))
            return std::nullopt;
    }

    if (!successor) {
        // If a window were 2000 frames long, a hit whose window starts at 1000 would keep its own
        // position until the run has been heard up to 3000. After that, no successor can be
        // expected and the archived hit is dropped.
        const bool passed = ledger.lastSpan.end >= archived.windowStart + windowFrames(store.decimation);
        return passed ? std::nullopt : std::optional(archived.position);
    }
    // Once the successor has been played live with the same instrument, its own analysis is the
    // better one, and the archived hit is given up.
    const auto* playedSince = newestAnalysisOf(ledger, *successor, [&](const SampleAnalysis& analysis) {
        return analysis.instrumentId == archived.analysis.instrumentId &&
               analysis.sequence > archived.analysis.sequence;
    });
    return playedSince != nullptr ? std::nullopt : successor;
}

} // namespace bt6::map
