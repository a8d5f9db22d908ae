/*
 * Maps refresh stamps onto the clock of `nowMs` and adds the whole refreshes that a paint is
 * expected to need. `notePaintDelay` learns the usual delay and its spread, and `expectedPeriods`
 * turns both into an average count for the next `update`.
 */
#include "ui/edit/playhead/FrameClock.h"

#include <algorithm>
#include <cmath>

namespace bt6::ui::edit {
namespace {

constexpr double largestOffsetStepMs = 250.0;

/// The offset is the smallest one seen; it creeps up so that two clocks may drift apart.
constexpr double offsetCreepMs = 0.005;

} // namespace

double FrameClock::update(double vblankSeconds, double nowMs) noexcept
{
    const double vblankMs = vblankSeconds * 1000.0, measuredOffset = nowMs - vblankMs;
    double frameMs = nowMs;

    // A first stamp, one that does not advance, or an offset jump above 250 ms starts the mapping
    // afresh from `nowMs`.
    if (lastVblankMs && vblankMs > *lastVblankMs && std::abs(measuredOffset - offsetMs) <= largestOffsetStepMs) {
        const double interval = vblankMs - *lastVblankMs;
        // Dividing by the nearest whole count keeps skipped refreshes from stretching the period:
        // at 16 ms, an interval of 33 counts as two of 16.5 and moves the period to 16.05.
        periodMs = interval < 0.6 * periodMs
                       ? interval
                       : std::lerp(periodMs, interval / std::max(std::round(interval / periodMs), 1.0), 0.1);
        offsetMs = std::min(measuredOffset, offsetMs + offsetCreepMs);
        latenessMs = measuredOffset - offsetMs;
        frameMs = offsetMs + vblankMs + periodMs * std::max(expectedPeriods() - 1.0, 0.0);
    } else {
        offsetMs = measuredOffset;
        latenessMs = 0.0;
    }
    lastVblankMs = vblankMs;
    return lastResult = std::max(lastResult, frameMs);
}

void FrameClock::notePaintDelay(double delayMs) noexcept
{
    constexpr double learningRate = 0.05;
    phaseMs = std::clamp(std::lerp(phaseMs, delayMs, learningRate), 0.0, 2.0 * periodMs);
    spreadMs = std::clamp(std::lerp(spreadMs, std::abs(delayMs - phaseMs), learningRate), 0.0, periodMs);
}

/// The refreshes until the paint is on screen, averaged over how much the delay varies.
double FrameClock::expectedPeriods() const noexcept
{
    const double delay = latenessMs + phaseMs + 1.0, halfRange = 2.0 * spreadMs;
    if (halfRange <= 1e-9)
        return std::ceil(delay / periodMs);

    // The area under the rounded-up period count: with a period of 10, 25 gives 10 + 20 + 15 = 45.
    const auto integralOfPeriods = [this](double upTo) {
        const double whole = std::floor(upTo / periodMs);
        return (upTo - periodMs * whole) * (whole + 1.0) + periodMs * whole * (whole + 1.0) / 2.0;
    };
    return (integralOfPeriods(delay + halfRange) - integralOfPeriods(delay - halfRange)) / (2.0 * halfRange);
}

} // namespace bt6::ui::edit
