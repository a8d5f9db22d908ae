#pragma once

#include <functional>

namespace bt6::engine {

/// The lock that the host's audio callback runs under, which a thread may take more than once. Whoever holds it has
/// the audio thread held out. It can be used as a mutex; without functions it does nothing.
struct AudioLockHook {
    std::function<void()> enter;
    std::function<void()> leave;

    void lock() const
    {
        if (enter)
            enter();
    }

    void unlock() const
    {
        if (leave)
            leave();
    }
};

} // namespace bt6::engine
