/*
 * Works out what is still to be captured for a lane by asking the ring for each hit's window and,
 * for track hits, the spectrum worker for an earlier request. It changes nothing in the store.
 */
#include "map/capture/CaptureRequests.h"

namespace bt6::map {
namespace {

std::int64_t onsetForSpectrum(const MapStore& store, const Hit& hit)
{
    if (!isOnsetIndex(hit.onsetIndex))
        return noPosition;
    const auto& map = store.trackMap;
    const HitSpectrumKey key{hit.lane, MapKind::Track, hit.position, hit.windowStart(map.factor), map.rate};
    // The window's start doubles as the onset to name; a spectrum already requested is not asked
    // for twice.
    return store.spectrumWorker.wasRequested(key) ? noPosition : key.windowStart;
}

} // namespace

engine::CaptureTargets captureTargetsOf(const MapStore& store, int lane)
{
    engine::CaptureTargets wanted{.targets = {}, .rangeMode = store.kitMode};
    if (store.kitMode) {
        for (const Hit& hit : store.kitMap.hitsIn(lane))
            if (!hit.has(Hit::Suppressed) && !store.captureRing.holdsWindowOf(hit))
                wanted.targets.push_back({hit.position, noPosition});
    } else if (store.trackMap.isEnabled(lane)) {
        // Either lack is enough: a hit whose window is held is still listed for its spectrum, and
        // one that lacks just the window goes in with `noPosition`.
        for (const Hit& hit : store.trackMap.hitsIn(lane, {0, unknownLength}))
            if (const auto onset = onsetForSpectrum(store, hit); onset >= 0 || !store.captureRing.holdsWindowOf(hit))
                wanted.targets.push_back({hit.position, onset});
    }
    return wanted;
}

} // namespace bt6::map
