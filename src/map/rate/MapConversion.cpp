/*
 * Carries hits, remembered onsets, edits and spectrum keys to a new sample rate. The hits of a
 * lane go first, and each old position is recorded with its new one; whatever refers to a hit then
 * looks it up there, so it follows even a hit that had to give way to a neighbour. Positions
 * without an entry are converted by their remembered onset, or simply rescaled.
 */
#include "map/rate/MapConversion.h"

#include "map/spectra/HitSpectrumWorker.h"

namespace bt6::map {
namespace {

using Translation = LaneTranslations::value_type;

constexpr std::uint16_t convertedTrace = 0x0314;

/// Moves a hit behind its predecessor. As long as it can, it slides the window and leaves the onset where it is.
void placeAfter(Hit& hit, std::int64_t previous, int factor, MapConversion& tally) noexcept
{
    // One index less and one factor more in position cancel out for the onset. With factor 2 and a
    // predecessor at 1000, a hit at 997 with index 3 goes to 999 and then 1001, ending with index
    // 1. Starting from index 1 it would run out at 999 and be put at 1001 without an onset.
    for (; hit.position <= previous && hit.onsetIndex > 0; --hit.onsetIndex) {
        hit.position += factor;
        ++tally.shifted;
    }
    if (hit.position > previous)
        return;
    // A hit that came without an onset has none to lose and is not counted.
    if (hit.onsetIndex == 0)
        ++tally.placedAfter;
    hit.position = previous + 1;
    hit.onsetIndex = noOnset;
}

Translation convertHits(std::vector<Hit>& hits, const GridChange& change, MapConversion& tally)
{
    struct Moved {
        Hit hit;
        std::int64_t oldPosition;
        std::int64_t onset;
    };
    std::vector<Moved> moved;
    for (Hit hit : hits) {
        const auto oldPosition = hit.position;
        const bool hasOnset = isOnsetIndex(hit.onsetIndex);
        hit.position = change.convert(oldPosition, hit.onsetIndex);
        hit.onsetIndex = hasOnset ? hit.onsetIndex : noOnset;
        hit.takeAlignment({});
        hit.captureSerial = 0;
        moved.push_back({hit, oldPosition, hasOnset ? hit.windowStart(change.newFactor) : hit.position});
    }
    // Only the onset scales with the rate, not the distance from it to the position, so hits with
    // different indices can change places. `placeAfter` needs them in order, as it compares a hit
    // with the one before it only.
    std::ranges::stable_sort(moved, {}, [](const Moved& entry) { return std::pair{entry.hit.position, entry.onset}; });

    Translation translation;
    hits.clear();
    for (auto& [hit, oldPosition, onset] : moved) {
        if (!hits.empty())
            placeAfter(hit, hits.back().position, change.newFactor, tally);
        hits.push_back(hit);
        translation.emplace(oldPosition, hit.position);
    }
    tally.hits += std::ssize(hits);
    return translation;
}

/// Where the things go that refer to the hits of one lane.
struct LaneConverter {
    const HitMap& oldMap;
    int lane;
    const LaneTranslations& translations;
    const GridChange& change;

    std::int64_t follow(std::int64_t position) const
    {
        // An edit may name a lane that does not exist, and `translations` must not be indexed with
        // it.
        if (core::isLane(lane))
            if (const auto hit = translations[lane].find(position); hit != translations[lane].end())
                return hit->second;
        return change.convert(position, oldMap.onsetIndexAt(lane, position));
    }

    /// The onset and its target are rounded each on its own, so that the moved hit keeps its time.
    std::int64_t convertShift(const HitEdit& move) const
    {
        // From 96000 to 48000, an onset at 101 moved by 1 gives 51 - 51 = 0, as 50.5 rounds up.
        // Rescaling the shift alone would give 1.
        const int index = oldMap.onsetIndexAt(lane, move.position);
        const auto onset = isOnsetIndex(index) ? windowStartOf(move.position, index, change.oldFactor) : move.position;
        return change.ratio.rescale(onset + move.value) - change.ratio.rescale(onset);
    }

    void convert(HitEdit& edit) const
    {
        // Has to run while `edit.position` is still the old one, by which `convertShift` finds the
        // onset.
        if (edit.kind == HitEditKind::Move)
            edit.value = convertShift(edit);
        else if (edit.kind == HitEditKind::Add || edit.kind == HitEditKind::NoteLength)
            edit.value = edit.value > 0 ? std::max<std::int64_t>(change.ratio.rescale(edit.value), 1)
                                        : change.ratio.rescale(edit.value);

        // An added hit has no counterpart among the converted hits, so its position is just
        // rescaled.
        edit.position = edit.kind == HitEditKind::Add ? change.ratio.rescale(edit.position) : follow(edit.position);
        if (edit.anchor != noPosition)
            edit.anchor = follow(edit.anchor);
        // The columns fall differently at the new rate, and an analysis there need not find an exact removal's hit on
        // the rescaled position.
        if (edit.modifiesHit() || edit.kind == HitEditKind::RemoveExact)
            edit.set(HitEdit::FingerprintPending);
    }
};

} // namespace

GridChange GridChange::between(int fromRate, int toRate, bool decimateHighRates) noexcept
{
    const auto factorAt = [&](int rate) { return decimateHighRates ? decimationFor(static_cast<float>(rate)) : 1; };
    return {RateRatio::between(fromRate, toRate), factorAt(fromRate), factorAt(toRate)};
}

std::int64_t GridChange::convert(std::int64_t position, int onsetIndex) const noexcept
{
    if (!isOnsetIndex(onsetIndex))
        return ratio.rescale(position);
    // The distance from onset to position is counted in analysis steps, so it is laid out again
    // with the new factor instead of being rescaled.
    return ratio.rescale(windowStartOf(position, onsetIndex, oldFactor)) + newFactor * (lastOnsetIndex - onsetIndex);
}

MapConversion convertHitMap(HitMap& map, int newRate, int oldFactor, int newFactor)
{
    MapConversion result;
    if (newRate == map.rate || newRate <= 0 || map.rate <= 0)
        return result;

    const GridChange change{RateRatio::between(map.rate, newRate), std::max(oldFactor, 1), std::max(newFactor, 1)};
    // The lanes are overwritten one by one, while edits and remembered onsets still need the old
    // indices to look up their positions.
    const HitMap old = map;
    for (int lane = 0; lane < core::laneCount; ++lane) {
        auto& [hits, onsetMemory] = map.lanes[lane];
        result.laneMaps[lane] = convertHits(hits, change, result);
        onsetMemory.clear();
        for (const auto& [position, index] : old.lanes[lane].onsetMemory)
            if (isOnsetIndex(index))
                onsetMemory.emplace(LaneConverter{old, lane, result.laneMaps, change}.follow(position), index);
    }
    for (HitEdit& edit : map.edits)
        LaneConverter{old, edit.lane, result.laneMaps, change}.convert(edit);
    result.edits = std::ssize(map.edits);

    map.timelineLength = change.ratio.rescale(map.timelineLength);
    map.rate = newRate;
    map.factor = change.newFactor;
    return result;
}

bool RateTranslation::translateSpectrumKey(HitSpectrumKey& key) const noexcept
{
    // A key already at the new rate fails the second test, so it is not converted twice. Without a
    // real change of rate the ratio's two rates are equal, and no key passes.
    if (ratio.fromRate == ratio.toRate || key.rate != ratio.fromRate || !core::isLane(key.lane))
        return false;
    const auto& translation = (key.map == MapKind::Kit ? kitMaps : trackMaps)[key.lane];
    const auto hit = translation.find(key.position);
    if (hit == translation.end())
        return false;
    key = {key.lane, key.map, hit->second, ratio.rescale(key.windowStart), ratio.toRate};
    return true;
}

RateTranslation convertMapsToRate(HitMap& trackMap, HitMap& kitMap, int newRate, bool decimateHighRates,
                                  HitSpectrumWorker& spectra, const TraceSink& sink)
{
    // Read now, because the conversion overwrites the map's rate and the trace reports the old
    // one.
    const int oldRate = trackMap.rate;
    const auto change = GridChange::between(oldRate, newRate, decimateHighRates);
    auto track = convertHitMap(trackMap, newRate, change.oldFactor, change.newFactor);
    auto kit = convertHitMap(kitMap, newRate, change.oldFactor, change.newFactor);

    RateTranslation translation{change.ratio, std::move(track.laneMaps), std::move(kit.laneMaps)};
    // Both maps must be converted by now, since a key can name a hit of either.
    const auto spectraKept =
        spectra.remapAfterRateChange([&](HitSpectrumKey& key) { return translation.translateSpectrumKey(key); });
    sendTrace(sink, convertedTrace,
              {oldRate, newRate, track.hits + kit.hits, track.edits,
               std::ranges::count(kitMap.edits, HitEditKind::Add, &HitEdit::kind), spectraKept,
               track.shifted + kit.shifted, track.placedAfter + kit.placedAfter});
    return translation;
}

} // namespace bt6::map
