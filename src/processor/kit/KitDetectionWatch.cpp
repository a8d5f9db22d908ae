/*
 * Polls the threshold and detail parameters of each lane against the values last seen. A moved
 * value either refilters the lane's existing candidates, followed by one map rebuild for all
 * changed lanes, or marks the lane stale and requests a new detection. A requested snapshot only
 * records the values.
 */
#include "processor/kit/KitDetectionWatch.h"

#include "core/log/Log.h"
#include "dsp/math/Decibels.h"
#include "dsp/math/UnitRange.h"

namespace bt6 {

KitDetectionWatch::KitDetectionWatch(ProcessorContext& shared) : context(shared)
{
    for (int lane = 0; lane < core::laneCount; ++lane) {
        thresholdsDb[lane].parameter = &context.rawValue(params::laneParamId(lane, "kit.threshold"));
        detailsPercent[lane].parameter = &context.rawValue(params::laneParamId(lane, "kit.detail"));
    }
}

void KitDetectionWatch::pollKitDetection()
{
    // An export plays the hits that it began with; a threshold moved meanwhile is taken up once it has ended.
    if (context.renderingFile)
        return;
    using enum map::KitPasses::Refiltered;
    // The request starts out true, so the first poll records the parameters instead of taking
    // their difference from the initial 0 for a change.
    const bool onlyRemember = snapshotRequested.exchange(false);
    bool needsRebuild = false;

    for (int lane = 0; lane < core::laneCount; ++lane) {
        auto &threshold = thresholdsDb[lane], &detail = detailsPercent[lane];
        // Both are read before the test, since `takeChange` also stores the new value;
        // short-circuiting would leave a moved detail to trigger again at the next poll.
        const bool thresholdMoved = threshold.takeChange(), detailMoved = detail.takeChange();
        if (onlyRemember || !(thresholdMoved || detailMoved))
            continue;

        const bool canRefilter = context.isKitInputMode() && areCandidatesCurrent && areCandidatesCurrent(lane);
        const auto outcome = canRefilter ? context.map.kitPasses.refilterKitLane(lane, dsp::dbToGainClamped(threshold.seen),
                                                                                 dsp::percentToUnit(detail.seen))
                                         : NoCandidates;
        needsRebuild |= outcome == Changed;
        if (outcome == NoCandidates)
            markStale(lane);
    }
    if (needsRebuild)
        context.map.rebuildMap();
}

void KitDetectionWatch::markStale(int lane)
{
    constexpr std::uint16_t laneStaleTrace = 0x0531;
    auto& store = context.map.store;
    context.map.kitPasses.clearSeededRecord(lane);
    const auto marked = store.kitCoverage.markStale(lane, map::wholeTimeline);
    // Or-ing keeps a request that is already pending when this lane had nothing to mark.
    store.requests.kitRebuildRequested |= !marked.empty();
    log::trace(laneStaleTrace, {lane, 1, thresholdsDb[lane].seen, detailsPercent[lane].seen, marked.size()});
}

} // namespace bt6
