#pragma once

#include "engine/scan/TriggerScan.h"

namespace bt6::engine {

/// Plays those hits of the track's plan whose alignment the plan does not know, or knows for the wrong polarity:
/// it aligns them against the lane's input as playback passes them, just as a live hit would be. Audio thread, or
/// another while that is held out.
class MapHitPlayer {
public:
    MapHitPlayer(TriggerChain& mainChain, DetectHistory& laneHistory) noexcept : chain(mainChain), history(laneHistory)
    {}

    /// As `TriggerChain::setInstrument` takes its detector.
    void setDetector(detect::Al6& learned) noexcept;
    void reset() noexcept;

    /// Queues the hits whose windows the segment has completed.
    void scheduleMapHits(const ScanResult& scan, const ScanBlock& block) noexcept;

    /// Hands `play` the queued hits that start in the segment and that the user has not deleted since.
    template <typename Play>
    void releaseDueMapHits(const ScanBlock& block, Play play) noexcept
    {
        queue.release(block, [&](const HitRecord& hit) {
            if (hit.playPos >= block.start && mapHitExists(block.plan, {hit.mapHitPos, hit.mapHitTag}))
                play(hit);
        });
    }

    bool hasWaiting() const noexcept { return !queue.empty(); }

    /// Whether a trigger's hit has been queued here, so that it must not be played as planned as well.
    bool hasQueued(const map::PlanTrigger& trigger, const ScanBlock& block) const noexcept;
    /// Whether the plan lists the captured hit for the lane to line up and the lane can align it, as it cannot where
    /// the hit's window reaches back before the place where playback last started, jumped or wrapped.
    bool linesUp(const map::PlanCaptureWindow& captured, const ScanBlock& block) const noexcept;

    /// The record of a trigger, as far as that does not depend on when it plays.
    static HitRecord recordOf(const map::PlanTrigger& trigger, const PlanView& plan) noexcept;

private:
    struct QueuedHit {
        map::HitKey key;
        std::int64_t position = 0; ///< on the lane's clock, which tells the passes of a loop apart
        std::int64_t expiry = 0;
    };

    bool mapHitExists(const PlanView& plan, map::HitKey key) const noexcept;
    /// Whether the lane can align the trigger's hit at `position`, on its clock: it has heard the hit's whole window
    /// without a break and still holds it, and it has the trigger's sample.
    bool canAlign(const map::PlanTrigger& trigger, std::int64_t position) const noexcept;
    bool planHasWrongPolarity(const PlanView& plan) const noexcept;
    void queueMapHit(const map::PlanTrigger& trigger, const ScanBlock& block) noexcept;

    TriggerChain& chain;
    DetectHistory& history;
    detect::Al6 detector;
    WaitingHits<128> queue;
    core::FixedList<QueuedHit, 192> recent;
    /// The segment's triggers to queue, kept here so that no segment clears a list of its own.
    core::FixedList<const map::PlanTrigger*, 64> heardTriggers;
    std::optional<std::int64_t> acceptStart; ///< since when the lane has heard the track without a break
    std::int64_t expectedTrackPos = -1;
};

} // namespace bt6::engine
