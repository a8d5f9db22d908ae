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
    /// segment spares each the clearing of a new one's list.
    void replan(const map::TriggerPlan* trackPlan, const core::RangeSet* windows, const TransportSnapshot& transport,
                const TransportVerdict& verdict, int segmentIndex, int frames) noexcept;

    /// Of the segment's first frame; -1 while the transport stands.
    std::int64_t trackPos() const noexcept { return start; }
    PlanView view(int lane) const noexcept { return {plan, lane}; }

    std::span<const MapHitRef> mapHits() const noexcept { return refs; }

    /// For a lane whose synth starts `lead` frames before its samples.
    core::FixedList<PlannedMapHit, 64> planMapHits(int lane, int lead) const noexcept;

private:
    void collectMapHits(core::Range range) noexcept;
    bool mayPlay(const map::PlanTrigger& trigger) const noexcept;

    const map::TriggerPlan* plan = nullptr;
    const core::RangeSet* hitWindows = nullptr;
    std::int64_t start = -1;
    std::int64_t end = -1;
    std::int64_t leadsFrom = 0;
    std::optional<std::int64_t> loopEnd;
    core::FixedList<MapHitRef, 64> refs;
};

} // namespace bt6::engine
