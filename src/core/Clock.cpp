/*
 * Reads the steady clock for intervals and the system clock for wall time, and offers both through
 * one shared `Clock` object.
 */
#include "core/Clock.h"

#include <chrono>

namespace bt6::core {
namespace {

using namespace std::chrono_literals;

class SystemClock final : public Clock {
public:
    std::int64_t nowMicros() const noexcept override { return monotonicMicros(); }
    std::int64_t wallMillis() const noexcept override
    {
        return std::chrono::system_clock::now().time_since_epoch() / 1ms;
    }
};

} // namespace

std::int64_t monotonicMicros() noexcept
{
    return std::chrono::steady_clock::now().time_since_epoch() / 1us;
}

double monotonicMillis() noexcept
{
    return systemClock().nowMillis();
}

const Clock& systemClock() noexcept
{
    // Constant-initialised, so a first call from the audio thread runs no initialisation.
    static constinit const SystemClock clock;
    return clock;
}

} // namespace bt6::core
