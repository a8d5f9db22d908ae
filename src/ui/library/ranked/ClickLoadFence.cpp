/*
 * Tracks one waiting load through three flags: arm() starts the wait, and a paint, the timer or a
 * missing peer ends it through complete(), which posts onDone. A held press suspends the timer,
 * and release() then picks the outcome.
 */
#include "ui/library/ranked/ClickLoadFence.h"

namespace bt6::ui::library {

ClickLoadFence::ClickLoadFence(juce::Component& targetComponent) : target(targetComponent) {}

ClickLoadFence::~ClickLoadFence()
{
    stopTimer();
}

bool ClickLoadFence::canPaint() const
{
    return target.getPeer() != nullptr;
}

void ClickLoadFence::arm()
{
    armed = true;
    armedAtMs = clockMs();
    // No timer runs during a press; release() starts it or completes.
    if (waitingForRelease)
        return;
    if (canPaint())
        startTimer(paintWaitMs);
    else
        complete(Reason::NotOnScreen);
}

void ClickLoadFence::holdForRelease()
{
    waitingForRelease = true;
    paintedWhileWaiting = false;
    stopTimer();
}

void ClickLoadFence::release()
{
    if (!waitingForRelease)
        return;
    waitingForRelease = false;
    if (!armed)
        return;
    if (!canPaint())
        complete(Reason::NotOnScreen);
    else if (!paintedWhileWaiting)
        startTimer(paintWaitMs);
    else
        complete(Reason::Painted);
}

void ClickLoadFence::painted()
{
    // A paint during the press counts only if the fence was armed before it.
    if (waitingForRelease)
        paintedWhileWaiting = paintedWhileWaiting || armed;
    else if (armed)
        complete(Reason::Painted);
}

void ClickLoadFence::clear()
{
    armed = waitingForRelease = paintedWhileWaiting = false;
    stopTimer();
}

void ClickLoadFence::timerCallback()
{
    complete(Reason::TimedOut);
}

void ClickLoadFence::complete(Reason why)
{
    stopTimer();
    // Without a waiting load nothing is posted, so one arm() posts at most once.
    if (!armed)
        return;
    armed = false;
    reason = why;
    elapsedMs = clockMs() - armedAtMs;
    if (onDone)
        juce::MessageManager::callAsync(onDone);
}

} // namespace bt6::ui::library
