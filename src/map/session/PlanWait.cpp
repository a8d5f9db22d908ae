/*
 * Decides whether the stretch of the plan that a block can touch is still unfinished, by searching
 * each lane's awaited hits and, where the polarity is wrong, its triggers. The block is first
 * mapped to plan time and widened, and a looping block is tested a second time from the loop
 * start.
 */
#include "map/session/PlanWait.h"

#include <functional>
#include <limits>

namespace bt6::map {
namespace {

bool hasWrongPolarity(const TriggerPlan& plan, int lane, const core::PerLane<bool>* laneInverted) noexcept
{
    return plan.refineOn && laneInverted != nullptr && (*laneInverted)[lane] != plan.polarity[lane];
}

bool rangePending(const TriggerPlan& plan, core::Range range, const core::PerLane<bool>* laneInverted) noexcept
{
    // The list must be sorted by the value that `positionOf` gives. The end is exclusive: for 100
    // to 200, an entry at 100 counts and one at 200 does not.
    const auto holdsAny = [range](const auto& sorted, auto positionOf) {
        const auto first = std::ranges::lower_bound(sorted, range.start, {}, positionOf);
        return first != sorted.end() && std::invoke(positionOf, *first) < range.end;
    };
    for (int lane = 0; lane < core::laneCount; ++lane)
        if (holdsAny(plan.awaiting[lane], std::identity()) ||
            (hasWrongPolarity(plan, lane, laneInverted) && holdsAny(plan.lanes[lane], &PlanTrigger::triggerTime)))
            return true;
    return false;
}

} // namespace

bool planNeedsWait(const TriggerPlan* plan, const engine::TransportSnapshot& block, int frames,
                   const core::PerLane<bool>* laneInverted) noexcept
{
    using Limits = std::numeric_limits<std::int64_t>;

    if (plan == nullptr)
        return false;
    if (!block.positionValid || frames <= 0)
        return rangePending(*plan, {Limits::min(), Limits::max()}, laneInverted);

    const auto isPendingFrom = [&](std::int64_t start) {
        // The pre-roll widens both sides, so hits just outside the block count too.
        const core::Range reach{plan->toPlan(start) - plan->maxPreRoll, plan->toPlan(start + frames) + plan->maxPreRoll};
        return rangePending(*plan, reach, laneInverted);
    };
    return isPendingFrom(block.position) || (block.hasLoop() && isPendingFrom(block.loopStart));
}

} // namespace bt6::map
