#pragma once

#include <cstdint>

namespace bt6::core {

/// Time since an arbitrary start; it never steps back. Any thread, the audio thread too.
std::int64_t monotonicMicros() noexcept;
double monotonicMillis() noexcept;

/// The time as something to hand in, so that a test can move it instead of sleeping.
class Clock {
public:
    virtual ~Clock() = default;

    /// Monotonic.
    virtual std::int64_t nowMicros() const noexcept = 0;

    /// Since 1970-01-01 UTC.
    virtual std::int64_t wallMillis() const noexcept = 0;

    /// Monotonic.
    double nowMillis() const noexcept { return static_cast<double>(nowMicros()) / 1000.0; }
};

/// The real time.
const Clock& systemClock() noexcept;

} // namespace bt6::core
