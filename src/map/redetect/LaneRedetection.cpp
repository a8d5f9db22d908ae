/*
 * Detects one lane anew from its stored feature columns and puts the outcome into the track map.
 * What is found is filtered by coverage, then takes over measurements from the hits it replaces
 * and from the stamps, and only then enters the map, where the edits look for their hits again.
 */
#include "map/redetect/LaneRedetection.h"

#include "map/redetect/FrameDetection.h"

namespace bt6::map {
namespace {

void takeMeasurements(Hit& hit, const Hit& earlier) noexcept
{
    hit.takeAlignment(earlier);
    hit.captureSerial = earlier.captureSerial;
    hit.openness = earlier.openness;
    hit.altVelocity = earlier.altVelocity;
    hit.onsetIndex = earlier.onsetIndex;
    hit.set(Hit::WindowAwaited, earlier.has(Hit::WindowAwaited));
}

} // namespace

DetectionResult replaceHitsFromFrames(MapStore& store, HitStamps& stamps, const RangeSet& uncovered, int lane,
                                      Range range, const DetectionRunSettings& settings)
{
    auto& map = store.trackMap;
    // Each run gets a number of its own, which goes to the detection and to the replacement alike.
    const auto tag = static_cast<std::uint32_t>(++map.passOption);
    auto result = detectFromFrames(store.trackFeatures.columnView(lane), range, settings, tag, lane);

    // Drops suppressed peaks as well as hits, whereas the coverage test further down drops hits
    // alone.
    const auto isUncovered = [&](const auto& found) { return uncovered.contains(found.position); };
    std::erase_if(result.suppressed, isUncovered);
    std::erase_if(result.hits, isUncovered);

    // The columns of a stretch that playback has not finished are no more than a preview.
    if (store.liveCaptureEligible)
        std::erase_if(result.hits, [&](const Hit& hit) {
            return store.trackCoverage.stateAt(lane, hit.position) != CoverageState::Analysed;
        });

    for (Hit& hit : result.hits) {
        hit.set(Hit::WithSoft, settings.options.weakCandidates && settings.enabled);
        // Looked up by position while the old hits are still in the map; after the replacement
        // below their measurements could no longer be copied.
        if (const Hit* earlier = map.findHitAt(lane, hit.position))
            takeMeasurements(hit, *earlier);
    }
    stamps.matchWindowMeasurements(lane, result.hits);
    map.replaceHitsInRange(lane, result.hits, tag, range);
    map.dropHitsUnderFloor(lane, store.trackCoverage.analysedFromStart(lane));
    // Comes last, since the two calls before it change which hits the edits can find.
    store.reanchorEdits(MapKind::Track);
    return result;
}

} // namespace bt6::map
