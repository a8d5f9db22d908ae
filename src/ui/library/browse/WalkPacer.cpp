/*
 * Drives a walk from a timer: each tick calls onTick, whose handler is to call step with its
 * current walk. The weak target does not keep an abandoned walk alive.
 */
#include "ui/library/browse/WalkPacer.h"

#include "core/Clock.h"

namespace bt6::ui::library::browse {
namespace {

constexpr int tickPeriodMs = 15;
constexpr double sliceMs = 6.0, listingPeriodMs = 120.0;

} // namespace

void WalkPacer::start(const std::shared_ptr<SubtreeWalk>& walk)
{
    target = walk;
    lastListingMs = 0.0;
    startTimer(tickPeriodMs);
}

void WalkPacer::stop()
{
    stopTimer();
    target.reset();
}

void WalkPacer::timerCallback()
{
    if (onTick)
        onTick();
}

bool WalkPacer::step(const std::shared_ptr<SubtreeWalk>& current, bool shown, std::uint64_t shownCount)
{
    const auto served = target.lock();
    if (!current || !served || served != current) {
        stop();
        return false;
    }
    const double deadline = core::monotonicMillis() + sliceMs;
    current->step([deadline] { return core::monotonicMillis() < deadline; });

    const bool active = current->isActive();
    if (!active)
        stopTimer();
    if (!shown)
        return false;
    const double now = core::monotonicMillis();
    // With nothing new, only the end of the walk asks for a listing. With new entries, a finished
    // walk lists at once, and a running one waits until 120 ms have passed since the last listing.
    if (current->added == shownCount ? active : active && now - lastListingMs < listingPeriodMs)
        return false;
    lastListingMs = now;
    return true;
}

} // namespace bt6::ui::library::browse
