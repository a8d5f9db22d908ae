#pragma once

#include "map/session/PlanWait.h"
#include "processor/ProcessorContext.h"
#include "processor/block/OfflineWait.h"

#include <atomic>
#include <cstdint>

namespace bt6 {

/// Holds a bounce up until the map has measured the hits that it is about to play, so that it sounds as playback
/// will. A plan that does not move on for ten seconds is not waited for again. Audio thread, but for the counts.
class MapBlockWaiter {
public:
    /// Any thread. What the waits came to, counted by the thread that renders.
    struct Counts {
        std::atomic<std::int32_t> waits{0};
        std::atomic<std::int32_t> timeouts{0};
        std::atomic<std::int32_t> playbackEndWaits{0};
        std::atomic<std::int32_t> playbackEndTimeouts{0};
    };

    explicit MapBlockWaiter(ProcessorContext& shared) : context(shared) {}

    /// Lets go of the callback lock while it waits. The engine plays the block `lateFrames` late, as the kit path
    /// does, so the wait covers that much before it as well.
    void waitForBlock(const engine::TransportSnapshot& transport, int frames, int lateFrames = 0) noexcept
    {
        if (!context.plugin.isNonRealtime() || !transport.playing || context.inputMode() == params::InputMode::Live)
            return;

        auto heard = transport;
        heard.position -= lateFrames;
        // The tick that publishes a plan may also have published a lane's polarity, as a vote over the track does
        // before the plan built on it: each pass judges the plan against the lanes as they are then.
        const auto measuring = [&](const map::TriggerPlan* plan) {
            core::PerLane<bool> inverted;
            for (int lane = 0; lane < core::laneCount; ++lane)
                inverted[lane] = context.engine.lane(lane).chain.polarity.isInverted();
            return map::planNeedsWait(plan, heard, frames + lateFrames, &inverted);
        };

        // A window captured before this block may give a hit that it plays its measured place, once the map has
        // taken it in, as it has by then in a playback that the message thread keeps up with.
        const auto captured = context.engine.windowsCaptured();
        const auto windowsPending = [&] { return context.map.windowsTakenIn() < captured; };
        const auto isPending = [&](const map::TriggerPlan* plan) { return measuring(plan) || windowsPending(); };
        for (auto* plan = currentPlan(); plan != stuckPlan; plan = currentPlan()) {
            if (!isPending(plan) || !mayWaitForMessageThread())
                return;
            counted.waits.fetch_add(1, std::memory_order_relaxed);
            const juce::ScopedUnlock letTheTimerIn(context.audioLock());
            const auto standsStill = [&] { return currentPlan() == plan && isPending(plan); };
            stuckPlan = waitOffline(context.clock, standsStill) ? nullptr : plan;
            if (stuckPlan)
                counted.timeouts.fetch_add(1, std::memory_order_relaxed);
        }
    }

    /// Holds a bounce whose engine stands, as at its first block or once the kit path's priming has brought it to a
    /// stand, until the map has taken in the playback before it: what that playback captured decides what the bounce
    /// plays, however late the message thread comes round to it.
    /// Lets go of the callback lock while it waits; gives up after ten seconds without a tick.
    void waitForPlaybackEnd() noexcept
    {
        const auto& engine = context.engine;
        const auto& session = context.map;
        const auto isOpen = [&] {
            const auto starts = engine.playbackStarts();
            return !engine.hostPlaying() && session.playbacksTakenIn() != starts;
        };
        if (!context.plugin.isNonRealtime() || context.inputMode() == params::InputMode::Live || !isOpen() ||
            !mayWaitForMessageThread())
            return;
        counted.playbackEndWaits.fetch_add(1, std::memory_order_relaxed);
        const juce::ScopedUnlock letTheTimerIn(context.audioLock());
        if (!waitOffline(context.clock, isOpen))
            counted.playbackEndTimeouts.fetch_add(1, std::memory_order_relaxed);
    }

    /// Any thread.
    const Counts& counts() const noexcept { return counted; }

    /// Message thread. A bounce that stopped waiting for the map may play other hits than playback would, so the log
    /// says so once for each wait that gave up.
    void reportTimeouts();

private:
    const map::TriggerPlan* currentPlan() const noexcept { return context.engine.playingPlan(); }

    ProcessorContext& context;
    const map::TriggerPlan* stuckPlan = nullptr;
    Counts counted;
    std::int32_t timeoutsReported = 0;
    std::int32_t playbackEndTimeoutsReported = 0;
};

} // namespace bt6
