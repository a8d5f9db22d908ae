#include "ui/library/browse/WalkPacer.h"

namespace bt6::ui::library::browse {
namespace {

constexpr int tickPeriodMs = 15;
constexpr double sliceMs = 6.0, listingPeriodMs = 120.0;

double nowMs()
{
    return juce::Time::getMillisecondCounterHiRes();
}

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
    const double deadline = nowMs() + sliceMs;
    current->step([deadline] { return nowMs() < deadline; });

    const bool active = current->isActive();
    if (!active)
        stopTimer();
    if (!shown)
        return false;
    const double now = nowMs();
    if (current->added == shownCount ? active : active && now - lastListingMs < listingPeriodMs)
        return false;
    lastListingMs = now;
    return true;
}

} // namespace bt6::ui::library::browse
