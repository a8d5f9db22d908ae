/*
 * Collects stamps from the peaks heard in playback and later lends their onsets and levels to hits
 * that have no audio. A live peak is analysed together with the earlier peaks of its run, and
 * becomes a stamp only if every possible search start gives the same onset. Stamps are kept by
 * lane and ascending column, all measured at one rate setting. Before a stamp is used or saved,
 * its hash is compared with the current feature columns.
 */
#include "map/stamps/HitStamps.h"

#include "dsp/detect/OnsetSearch.h"

#include <utility>

namespace bt6::map {
namespace {

constexpr std::uint16_t traceMatches = 0x0324;
constexpr std::uint16_t traceRestore = 0x0325;

} // namespace

void HitStamps::recordLiveStamp(const engine::OnsetWindow& peak)
{
    if (!isAllowed() || !core::isLane(peak.lane))
        return;
    // A new group means that playback was interrupted, so the peaks remembered from the old run no
    // longer precede this one.
    auto& [groupId, peaks] = histories[peak.lane];
    if (std::exchange(groupId, peak.groupId) != peak.groupId)
        peaks.clear();

    const float analysisRate = static_cast<float>(store.sessionRate) / static_cast<float>(store.decimation);
    // An incomplete peak is still analysed, with an empty window, and remembered as invalid. Later
    // peaks that it could influence then get no stamp, instead of one that ignores it.
    const auto window = peak.complete ? std::span<const float>(peak.samples) : std::span<const float>();
    const auto analysis = analyseStampWindow(window, peak.column, peaks, peak.groupStart, analysisRate);
    peaks.pushDroppingOldest(analysis);
    if (!analysis.consistent)
        return;

    // Fits in a byte because the analysis gives up when the outcome depends on more than 255
    // earlier columns.
    const auto context = static_cast<std::uint8_t>(peak.column - analysis.firstColumn);
    insertStamp(peak.lane, {.column = peak.column,
                            .level = dsp::levelNearOnset(window, analysisRate, 0.0f, true, analysis.onsetIndex),
                            .hash = columnContextHash(store.trackFeatures.columnView(peak.lane), peak.column, context),
                            .onsetIndex = static_cast<std::uint16_t>(analysis.onsetIndex),
                            .context = context});
}

void HitStamps::insertStamp(int lane, const HitStamp& stamp)
{
    if (!isAllowed() || !core::isLane(lane))
        return;
    // Stamps of different rate settings are not mixed: the first one at a new setting discards all
    // the others.
    if (stamps.madeAt != currentRate())
        stamps = {currentRate(), {}};

    auto& list = stamps.lanes[lane];
    const auto place = std::ranges::lower_bound(list, stamp.column, {}, &HitStamp::column);
    if (place != list.end() && place->column == stamp.column)
        *place = stamp;
    else
        list.insert(place, stamp);

    const auto lastColumn = [](const std::vector<HitStamp>& each) { return each.empty() ? -1 : each.back().column; };
    // One insertion adds at most one stamp, so removing one is enough. It comes from the lane that
    // reaches furthest, and can be the stamp just inserted.
    if (stamps.size() > StampSet::capacity)
        std::ranges::max_element(stamps.lanes, {}, lastColumn)->pop_back();
}

bool HitStamps::stampMatches(int lane, const HitStamp& stamp) const noexcept
{
    return core::isLane(lane) && stamp.matches(store.trackFeatures.columnView(lane));
}

void HitStamps::matchWindowMeasurements(int lane, std::span<Hit> hits)
{
    if (!core::isLane(lane) || !store.prepared || !isAllowed())
        return;

    MatchCounts counts;
    for (Hit& hit : hits) {
        // A known onset stays, and a hit whose window is still in the ring can be measured from
        // audio. Neither counts as a miss.
        if (hit.onsetIndex >= 0 || store.captureRing.holdsWindowOf(hit))
            continue;
        const HitStamp* stamp = stampOf(lane, hit);
        ++(stamp != nullptr ? counts.matched : counts.missed);
        if (stamp == nullptr)
            continue;
        hit.onsetIndex = stamp->onsetIndex;
        if (hit.altVelocity <= 0.0f)
            hit.altVelocity = stamp->level;
    }
    // Traces any matches or misses, but a run without either only when the one before had some.
    if (std::exchange(lastCounts[lane], counts) != counts || counts != MatchCounts{})
        store.trace(traceMatches, {lane, counts.matched, counts.missed, stamps.lanes[lane].size()});
}

// Searches by position, which works because positions rise with the columns. The pointer leads
// into the lane's list and ends with the next change to it.
const HitStamp* HitStamps::stampOf(int lane, const Hit& hit) const noexcept
{
    const auto positionOf = [this](const HitStamp& stamp) { return hitPositionOfPeak(stamp.column, store.decimation); };
    const auto stamp = std::ranges::lower_bound(stamps.lanes[lane], hit.position, {}, positionOf);
    const bool found = stamp != stamps.lanes[lane].end() && positionOf(*stamp) == hit.position;
    return found && stamps.madeAt == currentRate() && stampMatches(lane, *stamp) ? &*stamp : nullptr;
}

std::size_t HitStamps::dropMismatched(StampSet& set) const
{
    std::size_t dropped = 0;
    for (int lane = 0; lane < core::laneCount; ++lane)
        dropped += std::erase_if(set.lanes[lane], [&](const HitStamp& stamp) { return !stampMatches(lane, stamp); });
    return dropped;
}

fmt::Bytes HitStamps::buildStampChunk() const
{
    if (!isAllowed())
        return {};
    // Works on a copy, so saving does not cost the session the stamps that mismatch at the moment;
    // they can match again if their columns return.
    StampSet matching = stamps;
    dropMismatched(matching);
    return matching.size() == 0 ? fmt::Bytes() : writeStampPayload(matching);
}

bool HitStamps::applyStampChunk(fmt::ByteSpan payload)
{
    clearStamps();
    if (payload.empty())
        return false;

    // Before the session is prepared, a restored rate takes precedence over the session's own, if
    // there is one.
    const int expectedRate = store.prepared || store.restoredRate == 0 ? store.sessionRate : store.restoredRate;
    StampSet saved;
    std::size_t dropped = 0;
    auto result = readStampPayload(payload, saved);
    if (result == StampRestore::Restored && saved.madeAt.rate != expectedRate)
        result = StampRestore::OtherRate;
    if (result == StampRestore::Restored) {
        dropped = dropMismatched(saved);
        if (saved.size() == 0)
            result = StampRestore::NoneMatch;
        else
            stamps = std::move(saved);
    }
    store.trace(traceRestore, {stamps.size(), dropped, result});
    return result == StampRestore::Restored;
}

void HitStamps::clearStamps()
{
    stamps = {};
    histories = {};
}

// The hash does not include the lane, so swapped stamps still match once the feature columns have
// been swapped too. Both lanes must be valid.
void HitStamps::swapLanes(int a, int b) noexcept
{
    std::swap(stamps.lanes[a], stamps.lanes[b]);
}

} // namespace bt6::map
