#pragma once

#include "map/session/PlanWait.h"
#include "processor/ProcessorContext.h"
#include "processor/block/OfflineWait.h"

namespace bt6 {

/// Holds a bounce up until the map has measured the hits that it is about to play, so that it sounds as playback
/// will. A plan that does not move on for ten seconds is not waited for again. Audio thread.
class MapBlockWaiter {
public:
    explicit MapBlockWaiter(ProcessorContext& shared) : context(shared) {}

    /// Lets go of the callback lock while it waits.
    void waitForBlock(const engine::TransportSnapshot& transport, int frames) noexcept
    {
        if (!context.plugin.isNonRealtime() || !transport.playing || context.inputMode() == params::InputMode::Live)
            return;

        core::PerLane<bool> inverted;
        for (int lane = 0; lane < core::laneCount; ++lane)
            inverted[lane] = context.engine.lane(lane).chain.polarity.isInverted();

        for (auto* plan = currentPlan(); plan != stuckPlan; plan = currentPlan()) {
            if (!map::planNeedsWait(plan, transport, frames, &inverted) || !mayWaitForMessageThread())
                return;
            const juce::ScopedUnlock letTheTimerIn(context.audioLock());
            stuckPlan = waitOffline(context.clock, [&] { return currentPlan() == plan; }) ? nullptr : plan;
        }
    }

private:
    const map::TriggerPlan* currentPlan() const noexcept { return context.engine.playingPlan(); }

    ProcessorContext& context;
    const map::TriggerPlan* stuckPlan = nullptr;
};

} // namespace bt6
