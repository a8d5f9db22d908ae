#include "engine/plan/SegmentPlan.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace bt6::engine {

void SegmentPlan::replan(const map::TriggerPlan* trackPlan, const core::RangeSet* windows,
                         const TransportSnapshot& transport, const TransportVerdict& verdict, int segmentIndex,
                         int frames) noexcept
{
    const auto* before = std::exchange(planBefore, trackPlan);
    const auto followsFrom = std::exchange(endBefore, -1);
    plan = trackPlan;
    hitWindows = windows;
    start = end = -1;
    leadsFrom = 0;
    loopEnd.reset();
    refs.clear();
    if (segmentIndex >= verdict.step.count) {
        jump.reset();
        return;
    }
    start = verdict.step.segments[static_cast<std::size_t>(segmentIndex)].position;
    end = endBefore = start + frames;
    const auto kind = verdict.step.kind;
    if ((verdict.started || kind == TransportKind::JumpForward || kind == TransportKind::JumpBackward) &&
        segmentIndex == verdict.step.count - 1)
        runStart = start;
    // A loop's wrap inside the block goes on from the loop's start: a run that began later in the loop, as where
    // playback started there, now holds back only the strokes before the loop.
    if (segmentIndex > 0)
        runStart = std::min(runStart, start);
    if (verdict.started)
        jump.reset();
    else if (verdict.jumpFrom && segmentIndex == 0)
        jump = core::Range{*verdict.jumpFrom, start};
    if (transport.hasLoop() && transport.loopEnd > start)
        loopEnd = transport.loopEnd;

    // Across a seam no hit is played twice and none is lost: those that were stepped over play at once.
    const auto seamFrom = segmentIndex == 0 ? verdict.seamFrom.value_or(start) : start;
    leadsFrom = std::max(start, seamFrom);
    collectMapHits({seamFrom, start});
    const bool plainStep = seamFrom == start && verdict.rate.anchorEnd.value_or(start) <= start;
    if (plan != nullptr && before != nullptr && before != plan && plainStep && start == followsFrom)
        collectOvertaken(*before);
    collectMapHits({std::max(leadsFrom, verdict.rate.anchorEnd.value_or(start)), end});
    collectHitsOnTheirWay();
}

/// A plan published while the host plays can move a hit's trigger by the few frames that a fresh measure of its
/// alignment moves it. Where the plan before still had it to come and this one has it start before the segment, it
/// has not sounded: it plays at once, its sample that far in, so that it stays where it belongs.
void SegmentPlan::collectOvertaken(const map::TriggerPlan& before) noexcept
{
    // A move further than the look-ahead is the user's, to a place that playback has left.
    const auto reach = std::abs(plan->maxStageDelay);
    for (int lane = 0; lane < core::laneCount; ++lane) {
        const auto index = static_cast<std::size_t>(lane);
        if (plan->lanes[index].empty() || before.lanes[index].empty())
            continue;
        const auto stillDue = PlanView(&before, lane).triggersStartingIn(start, start + reach);
        for (const auto& trigger : view(lane).triggersStartingIn(start - reach, start)) {
            const auto isSameHit = [&](const map::PlanTrigger& earlier) {
                return earlier.added == trigger.added && earlier.tag == trigger.tag &&
                       before.toEngine(earlier.sourcePosition) == plan->toEngine(trigger.sourcePosition);
            };
            if (mayPlay(trigger) && !beganBeforeRun(trigger) && std::ranges::any_of(stillDue, isSameHit))
                refs.push({.lane = lane,
                           .trigger = &trigger,
                           .startTrim = static_cast<int>(start - plan->toEngine(trigger.triggerTime()))});
        }
    }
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
            if (mayPlay(trigger) && !beganBeforeRun(trigger))
                refs.push(
                    {lane, static_cast<int>(std::max(start, plan->toEngine(trigger.triggerTime())) - start), &trigger});
    }
}

// The lanes play what they hear a latency later: a stroke heard before a jump, as a host's loop without loop points
// makes at its end, is still on its way and sounds after the jump where it would have sounded without it.
void SegmentPlan::collectHitsOnTheirWay() noexcept
{
    if (!jump || start < jump->end || start >= jump->end + heardLatency) {
        jump.reset();
        return;
    }
    if (plan == nullptr)
        return;
    const auto shift = jump->start - jump->end;
    const auto until = std::min(end, jump->end + heardLatency) + shift;
    for (int lane = 0; lane < core::laneCount; ++lane) {
        if (plan->lanes[static_cast<std::size_t>(lane)].empty())
            continue;
        for (const auto& trigger : view(lane).triggersStartingIn(start + shift, until)) {
            const auto triggerTime = plan->toEngine(trigger.triggerTime());
            if (mayPlay(trigger) && triggerTime - heardLatency < jump->start)
                refs.push({lane, static_cast<int>(triggerTime - shift - start), &trigger, shift});
        }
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
        if (synthTime >= leadsFrom && synthTime < end && mayPlay(trigger) && !beganBeforeRun(trigger))
            planned.push({static_cast<int>(synthTime - start), triggerTime, &trigger});
    }
    return planned;
}

// After a start or a jump the lanes hear the ring of a stroke that began before it, not the stroke itself: a straight
// play from there plays no stroke there, and neither does the map. A stroke whose first touch lies a few frames before,
// as on a loop that starts on a grid the drummer leads, is heard at its attack and plays. A play from the top of the
// timeline has nothing before it.
bool SegmentPlan::beganBeforeRun(const map::PlanTrigger& trigger) const noexcept
{
    return runStart > 0 && plan->toEngine(trigger.triggerTime()) - heardLatency < runStart - heardGrace;
}

} // namespace bt6::engine
