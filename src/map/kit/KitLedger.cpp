/*
 * Looks up and clears the per-lane records that playback and analysis leave about kit hits.
 * Whatever empties the sample analyses also has to raise kitCacheRevision.
 */
#include "map/kit/KitLedger.h"

namespace bt6::map {

const KitCandidateRow6* SeededRecord::seededRowAt(std::int64_t position) const noexcept
{
    // The binary search relies on the rows being sorted by position.
    const auto row = std::ranges::lower_bound(rows, position, {}, [](const auto& each) { return each.hit.position; });
    return row != rows.end() && row->hit.position == position ? &*row : nullptr;
}

std::uint32_t KitLane::takeParkedSerial(std::int64_t position)
{
    const auto parked = parkedSerials.extract(position);
    return parked ? parked.mapped() : 0;
}

void KitLane::forgetHistoryIn(Range range)
{
    eraseKeysIn(hitSource, range);
    eraseKeysIn(supersededPositions, range);
    eraseKeysIn(archiveIndex, range);
    // A hit on either side of the range's edge goes too, if its position or its window start lies
    // inside.
    std::erase_if(archive, [range](const ArchivedKitHit& hit) {
        return range.contains(hit.position) || range.contains(hit.windowStart);
    });
}

void KitLedger::forgetPlayedHits()
{
    if (std::ranges::any_of(lanes, [](const KitLane& lane) { return !lane.sampleAnalyses.empty(); }))
        ++kitCacheRevision;
    for (KitLane& lane : lanes) {
        lane.sampleAnalyses.clear();
        lane.hitSource.clear();
        lane.supersededPositions.clear();
    }
}

void KitLedger::forgetLivePositions()
{
    for (KitLane& lane : lanes) {
        lane.analysedToLive.clear();
        lane.liveToAnalysed.clear();
    }
}

void KitLedger::resetKitPassState()
{
    for (KitLane& lane : lanes)
        lane.seededRecord = {};
}

void KitLedger::reset()
{
    // Runs before the lanes are replaced, since it still has to see their analyses to raise the
    // revision.
    forgetPlayedHits();
    lanes = {};
    rejectedFeatureEvents = {};
}

} // namespace bt6::map
