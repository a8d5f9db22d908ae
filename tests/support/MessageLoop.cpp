/*
 * Waits in tests by running JUCE's message loop in 2 ms slices between checks of a condition, so
 * that messages posted meanwhile are delivered; the longer waits are built on pumpUntil.
 */
#include "support/MessageLoop.h"

#include <juce_events/juce_events.h>

namespace bt6::test {

void startMessageThread()
{
    (void)juce::MessageManager::getInstance();
}

bool pumpUntil(const std::function<bool()>& done, int limitMs)
{
    const double deadlineMs = juce::Time::getMillisecondCounterHiRes() + limitMs;
    while (!done()) {
        if (juce::Time::getMillisecondCounterHiRes() > deadlineMs)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil(2);
    }
    return true;
}

bool pumpWhileAdvancing(const std::function<bool()>& done, const std::function<double()>& progress, int stillLimitMs)
{
    // Each change of progress ends the inner wait and starts a new one with the full limit.
    for (double seen = progress(); !done(); seen = progress())
        if (!pumpUntil([&] { return done() || progress() != seen; }, stillLimitMs))
            return false;
    return true;
}

void pumpPending()
{
    // Shared, because the posted call may still run after the wait has given up.
    const auto reached = std::make_shared<bool>(false);
    juce::MessageManager::callAsync([reached] { *reached = true; });
    pumpUntil([&] { return *reached; });
}

} // namespace bt6::test
