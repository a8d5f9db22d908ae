#pragma once

#include "core/FixedList.h"
#include "engine/plan/PlanView.h"
#include "engine/transport/TransportFollower.h"

namespace bt6::engine {

/// A trigger of the plan that starts in a segment.
struct MapHitRef {
    int lane = 0;
    int offset = 0;
    const map::PlanTrigger* trigger = nullptr;
    /// How far the trigger's place on the timeline lies after the place where it plays: a hit on its way when
    /// playback jumped sounds after the jump.
    std::int64_t shift = 0;
    int startTrim = 0; ///< frames of the sample that have passed already
};

/// The synth layer of a trigger, which starts in a segment although the trigger itself may start later.
struct PlannedMapHit {
    int offset = 0;
    std::int64_t triggerTime = 0; ///< on the host's timeline
    const map::PlanTrigger* trigger = nullptr;
};

/// What the track's plan has for one segment of a block. Audio thread.
class SegmentPlan {
public:
    /// No plan and no position.
    SegmentPlan() = default;
    /// `windows`, unless null, are the only places where hits may play.
    SegmentPlan(const map::TriggerPlan* trackPlan, const core::RangeSet* windows, const TransportSnapshot& transport,
                const TransportVerdict& verdict, int segmentIndex, int frames) noexcept
    {
        replan(trackPlan, windows, transport, verdict, segmentIndex, frames);
    }

    /// What the constructor makes of a segment, in place of what the plan held: a plan that lives on from segment to
    /// segment spares each the clearing of a new one's list. Called for every block that has frames, so that the plan
    /// of the segment before is still held while this one is made (a replaced plan outlives two blocks).
    void replan(const map::TriggerPlan* trackPlan, const core::RangeSet* windows, const TransportSnapshot& transport,
                const TransportVerdict& verdict, int segmentIndex, int frames) noexcept;

    /// The lanes play `latency` frames after they hear. A stroke whose attack lies more than `grace` frames before the
    /// place where playback started or jumped to is not heard from its start, and its trigger does not play there.
    void setHearing(std::int64_t latency, std::int64_t grace) noexcept
    {
        heardLatency = latency;
        heardGrace = grace;
    }

    /// Of the segment's first frame; -1 while the transport stands.
    std::int64_t trackPos() const noexcept { return start; }
    PlanView view(int lane) const noexcept { return {plan, lane}; }

    std::span<const MapHitRef> mapHits() const noexcept { return refs; }

    /// For a lane whose synth starts `lead` frames before its samples.
    core::FixedList<PlannedMapHit, 64> planMapHits(int lane, int lead) const noexcept;

    /// Where no segment follows on from the last one.
    void forgetPlanBefore() noexcept { planBefore = nullptr; }

private:
    void collectMapHits(core::Range range) noexcept;
    void collectHitsOnTheirWay() noexcept;
    void collectOvertaken(const map::TriggerPlan& before) noexcept;
    bool mayPlay(const map::PlanTrigger& trigger) const noexcept;
    bool beganBeforeRun(const map::PlanTrigger& trigger) const noexcept;

    const map::TriggerPlan* plan = nullptr;
    const core::RangeSet* hitWindows = nullptr;
    std::int64_t start = -1;
    std::int64_t end = -1;
    std::int64_t leadsFrom = 0;
    std::optional<std::int64_t> loopEnd;
    std::int64_t runStart = 0; ///< where playback last started or jumped to
    /// Of the last jump while playing: from where playback would have gone on to where it went.
    std::optional<core::Range> jump;
    std::int64_t heardLatency = 0;
    std::int64_t heardGrace = 0;
    core::FixedList<MapHitRef, 64> refs;
    const map::TriggerPlan* planBefore = nullptr; ///< of the segment before
    std::int64_t endBefore = -1;                  ///< where the segment before ended
};

} // namespace bt6::engine
