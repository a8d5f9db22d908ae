#pragma once

#include "core/Clock.h"

#include <atomic>
#include <cmath>

namespace bt6::test {

/// A clock that stands still until the test moves it.
class ManualClock final : public core::Clock {
public:
    /// 17 Dec 2026 00:10:19 UTC.
    static constexpr std::int64_t startWallMillis = 1'797'466'219'000;

    void advanceMs(double ms) noexcept { elapsedMicros += std::llround(ms * 1000.0); }

    std::int64_t nowMicros() const noexcept override { return startMicros + elapsedMicros; }
    std::int64_t wallMillis() const noexcept override { return startWallMillis + elapsedMicros / 1000; }

private:
    /// Not zero, which many owners of a time stamp read as "never".
    static constexpr std::int64_t startMicros = 1'000'000'000;

    std::atomic<std::int64_t> elapsedMicros{0};
};

} // namespace bt6::test
