/*
 * Measures a lane's hits against an instrument before the session plays it. `makeHandoverContext`
 * copies the map, the settings and the audio windows, `measure` runs the detection pass on that
 * copy, and `adoptLanePreparation` writes the alignments back. Between the last two, `isCurrent`
 * tells whether the session still matches the copy. Alignments find their hits again by lane and
 * position, so the hits must have moved to the target lane before they are adopted.
 */
#include "map/measure/LaneHandover.h"

#include "map/format/MapBlock.h"
#include "map/pass/SampleChooser.h"

namespace bt6::map {

void Ga6::measure()
{
    // The pass works on the copied map, so the alignments stay in its hits until they are adopted.
    auto pass = runDetectionPass(map, passContext);
    stats = std::move(pass.stats);
    detector = std::move(pass.detector);
}

std::shared_ptr<Ga6> LaneHandover::makeHandoverContext(std::shared_ptr<const Instrument> instrument, int fromLane,
                                                       int toLane, Playhead playhead, int articulation,
                                                       std::optional<bool> keptPolarity) const
{
    if (!store.prepared || store.kitMode || !core::isLane(toLane) || store.trackMap.hitsIn(fromLane).empty() ||
        !isUsable(instrument.get()))
        return nullptr;

    auto preparation = std::make_shared<Ga6>();
    preparation->fromLane = fromLane;
    preparation->toLane = toLane;
    preparation->mapDigest = writeTrackMapDigest();
    preparation->settingsTo = store.laneDetectSettings[toLane];
    preparation->settingsFrom = store.laneDetectSettings[fromLane];
    preparation->focusRange = playhead.loop;

    auto& map = preparation->map = store.trackMap;
    map.swapLanes(fromLane, toLane);
    map.laneEnabled = {};
    map.laneEnabled[toLane] = true;

    auto& context = preparation->passContext = plans.buildPassContext();
    // An articulation of 0 leaves the setting that the context came with, and one above the
    // engine's maximum is lowered to it.
    if (articulation > 0)
        context.laneSettings[toLane].articulation = std::min(articulation, engine::maxArticulations);
    context.laneInstruments = {};
    context.laneInstruments[toLane] = std::move(instrument);
    context.polarity = {};
    context.polarity[toLane] = keptPolarity;
    // The context points into the preparation itself, which is one reason why a `Ga6` can't be
    // copied: the copy's context would still refer to the first one's ring.
    context.captureRing = &preparation->captureRing;
    context.coverage = nullptr;
    context.fingerprint = nullptr;
    context.collectProbes = context.windowsValid = true;
    context.dedupLive = false;
    if (playhead.position >= 0)
        context.focus = FocusWindows::around(playhead, store.sessionRate, store.decimation);

    // Needs the swapped lanes and the focus, so it comes last.
    copyWindows(*preparation);
    return preparation;
}

void LaneHandover::copyWindows(Ga6& preparation) const
{
    const int lane = preparation.toLane;
    const auto& focus = preparation.passContext.focus;

    // A move can bring any hit into focus.
    const bool copyAll = !focus || std::ranges::any_of(preparation.map.edits, [lane](const HitEdit& edit) {
        return edit.lane == lane && edit.kind == HitEditKind::Move && !edit.anchorMissing;
    });
    for (Hit& hit : preparation.map.lanes[lane].hits) {
        // The session's ring still files the window under the old lane, while the copy files it
        // under the new one.
        const auto window = store.captureRing.matchingWindow(hit.captureSerial, preparation.fromLane, hit.position);
        const bool wanted = !window.empty() && (copyAll || focus->contains(hit.position));
        // A serial of the session's ring means nothing in the new ring. The hit gets a new one, or
        // 0 when its window is missing or not wanted.
        hit.captureSerial = wanted ? preparation.captureRing.push(lane, hit.position, window) : 0;
        hit.cachedLayer = 0;
    }
}

bool LaneHandover::isCurrent(const Ga6& preparation, Playhead playhead) const
{
    const auto& focus = preparation.passContext.focus;
    // The digest writes out the whole map, so it is compared last, when the cheaper tests have
    // passed. A negative play position counts as 0.
    return store.prepared && !store.kitMode && preparation.focusRange == playhead.loop &&
           (!focus || focus->contains(std::max<std::int64_t>(playhead.position, 0))) &&
           preparation.settingsTo == store.laneDetectSettings[preparation.toLane] &&
           preparation.settingsFrom == store.laneDetectSettings[preparation.fromLane] &&
           preparation.mapDigest == writeTrackMapDigest();
}

void LaneHandover::adoptLanePreparation(Ga6& preparation)
{
    const int lane = preparation.toLane;
    const auto& context = preparation.passContext;
    plans.measuring.adoptDetector(lane, context.laneInstruments[lane], std::move(preparation.detector));
    // Without a focus every hit was wanted, so the whole timeline is noted as covered.
    store.liveWindows.mirror = context.focus.value_or(FocusWindows{{0, preparation.map.timelineLength}, {}});

    // A hit that the session no longer has at this position is passed over.
    for (const Hit& measured : preparation.map.lanes[lane].hits)
        if (Hit* hit = store.trackMap.findHitAt(lane, measured.position))
            hit->takeAlignment(measured);
    plans.publishPolarity(preparation.stats);
}

fmt::Bytes LaneHandover::writeTrackMapDigest() const
{
    return writeHmapChunk(store.trackMap);
}

} // namespace bt6::map
