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

/// Sleeps while `isBusy` holds and the work it waits for keeps coming on: each change of `progress` grants the whole
/// time-out again, so a busy machine that is slow but moving is waited for. False when it stood still that long.
bool waitOffline(const core::Clock& clock, const auto& isBusy, const auto& progress) noexcept
{
    auto lastSeen = progress();
    double deadlineMs = clock.nowMillis() + offlineTimeoutMs;
    while (isBusy()) {
        if (auto seen = progress(); seen != lastSeen) {
            lastSeen = seen;
            deadlineMs = clock.nowMillis() + offlineTimeoutMs;
        } else if (clock.nowMillis() >= deadlineMs) {
            return false;
        }
        juce::Thread::sleep(1);
    }
    return true;
}

/// Sleeps while `isBusy` holds. False when the time ran out first.
bool waitOffline(const core::Clock& clock, const auto& isBusy) noexcept
{
    return waitOffline(clock, isBusy, [] { return 0; });
}

} // namespace bt6
