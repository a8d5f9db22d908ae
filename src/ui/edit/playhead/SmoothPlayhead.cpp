/*
 * Extrapolates from the last report at the sample rate. `track` moves only the base of that line,
 * and `advanceTo` reads the line and writes the displayed position, so a report by itself never
 * makes the playhead jump.
 */
#include "ui/edit/playhead/SmoothPlayhead.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace bt6::ui::edit {
namespace {

constexpr double trustSeconds = 0.5;
constexpr double easing = 0.12;

} // namespace

void SmoothPlayhead::jumpTo(std::int64_t position) noexcept
{
    target = shown = position;
    gliding = false;
}

SmoothPlayhead::Outcome SmoothPlayhead::track(std::int64_t position, double reportMs) noexcept
{
    const double actual = static_cast<double>(position), predicted = predictionAt(reportMs);
    // At 44100 samples per second, a report up to 22050 samples from the prediction is still
    // tracked.
    const auto outcome = !gliding                                                           ? Outcome::Started
                         : std::abs(actual - predicted) <= trustSeconds * samplesPerSecond ? Outcome::Tracked
                                                                                            : Outcome::Resynced;
    // Predicted 1000 and reported 1100 give 1012, so jitter in the reports is mostly absorbed.
    smoothed = outcome == Outcome::Tracked ? std::lerp(predicted, actual, easing) : actual;
    target = position;
    lastReportMs = reportMs;
    gliding = true;
    return outcome;
}

bool SmoothPlayhead::advanceTo(double timeMs) noexcept
{
    if (!gliding)
        return false;
    double position = predictionAt(timeMs);
    // Without fresh reports the playhead stops half a second past the raw report, not past the
    // eased base.
    if ((timeMs - lastReportMs) * 0.001 > trustSeconds)
        position = std::min(position, static_cast<double>(target) + trustSeconds * samplesPerSecond);
    return std::exchange(shown, std::llround(position)) != std::llround(position);
}

void SmoothPlayhead::shiftBack(std::int64_t samples) noexcept
{
    // A negative position means none and must stay so; others stop at zero.
    for (auto* position : {&target, &shown})
        if (*position >= 0)
            *position = std::max<std::int64_t>(*position - samples, 0);
    smoothed -= static_cast<double>(samples);
}

double SmoothPlayhead::predictionAt(double timeMs) const noexcept
{
    return smoothed + (timeMs - lastReportMs) * 0.001 * samplesPerSecond;
}

} // namespace bt6::ui::edit
