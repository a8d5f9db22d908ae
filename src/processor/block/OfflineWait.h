#pragma once

#include "core/Clock.h"

#include <juce_events/juce_events.h>

// An offline render has no deadline, so it may wait for work that a real-time one would do without.

namespace bt6 {

inline constexpr double offlineTimeoutMs = 10000.0;

/// That work ends on the message thread, which therefore must not be the one that waits.
inline bool mayWaitForMessageThread() noexcept
{
    return !juce::MessageManager::existsAndIsCurrentThread();
}

/// Sleeps while `isBusy` holds. False when the time ran out first.
bool waitOffline(const core::Clock& clock, const auto& isBusy) noexcept
{
    const double deadlineMs = clock.nowMillis() + offlineTimeoutMs;
    while (isBusy()) {
        if (clock.nowMillis() >= deadlineMs)
            return false;
        juce::Thread::sleep(1);
    }
    return true;
}

} // namespace bt6
