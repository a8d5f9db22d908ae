#include "engine/plan/SegmentPlan.h"

namespace bt6::engine {

void SegmentPlan::replan(const map::TriggerPlan* trackPlan, const core::RangeSet* windows,
                         const TransportSnapshot& transport, const TransportVerdict& verdict, int segmentIndex,
                         int frames) noexcept
{
    plan = trackPlan;
    hitWindows = windows;
    start = end = -1;
    leadsFrom = 0;
    loopEnd.reset();
    refs.clear();
    if (segmentIndex >= verdict.step.count)
        return;
    start = verdict.step.segments[static_cast<std::size_t>(segmentIndex)].position;
    end = start + frames;
    if (transport.hasLoop() && transport.loopEnd > start)
        loopEnd = transport.loopEnd;

    // Across a seam no hit is played twice and none is lost: those that were stepped over play at once.
    const auto seamFrom = segmentIndex == 0 ? verdict.seamFrom.value_or(start) : start;
    leadsFrom = std::max(start, seamFrom);
    collectMapHits({seamFrom, start});
    collectMapHits({std::max(leadsFrom, verdict.rate.anchorEnd.value_or(start)), end});
}

void SegmentPlan::collectMapHits(core::Range range) noexcept
{
    if (plan == nullptr || range.empty())
        return;
    for (int lane = 0; lane < core::laneCount; ++lane) {
        // A lane without triggers has none in any range.
        if (plan->lanes[static_cast<std::size_t>(lane)].empty())
            continue;
        for (const auto& trigger : view(lane).triggersStartingIn(range.start, range.end))
            if (mayPlay(trigger))
                refs.push(
                    {lane, static_cast<int>(std::max(start, plan->toEngine(trigger.triggerTime())) - start), &trigger});
    }
}

bool SegmentPlan::mayPlay(const map::PlanTrigger& trigger) const noexcept
{
    return hitWindows == nullptr || hitWindows->contains(plan->toEngine(trigger.position));
}

core::FixedList<PlannedMapHit, 64> SegmentPlan::planMapHits(int lane, int lead) const noexcept
{
    core::FixedList<PlannedMapHit, 64> planned;
    if (plan == nullptr || start == end)
        return planned;
    for (const auto& trigger :
         view(lane).triggersStartingIn(start, std::min(end + lead, loopEnd.value_or(end + lead)))) {
        // No earlier than a live hit could have started it, which is when its window was complete.
        const auto triggerTime = plan->toEngine(trigger.triggerTime());
        const auto synthTime = triggerTime + std::clamp(trigger.preRoll, -lead, 0);
        if (synthTime >= leadsFrom && synthTime < end && mayPlay(trigger))
            planned.push({static_cast<int>(synthTime - start), triggerTime, &trigger});
    }
    return planned;
}

} // namespace bt6::engine
