#pragma once

#include "core/Clock.h"

#include <atomic>

namespace bt6::test {

/// The real time, except that while it is held every thread that reads it stops there until it is let go. Handed to
/// a worker that reads the clock at every step, it holds the worker still for as long as a test needs.
class HeldClock final : public core::Clock {
public:
    ~HeldClock() override { letGo(); }

    void hold() noexcept { held = true; }
    void letGo() noexcept
    {
        held = false;
        held.notify_all();
    }

    /// Some thread waits for it.
    bool holdsAThread() const noexcept { return waiting > 0; }

    std::int64_t nowMicros() const noexcept override
    {
        ++waiting;
        held.wait(true);
        --waiting;
        return core::systemClock().nowMicros();
    }
    std::int64_t wallMillis() const noexcept override { return core::systemClock().wallMillis(); }

private:
    std::atomic<bool> held{false};
    mutable std::atomic<int> waiting{0};
};

} // namespace bt6::test
