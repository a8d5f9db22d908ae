/*
 * Turns uneven position reports into a steadily moving drawn position. report() sets a base of
 * position and time, and advance() extrapolates from it at the sample rate on each refresh; both
 * need nowMs from the same clock. Without a base, after a stop, a jump or hold(), advance()
 * returns nothing.
 */
#include "ui/midiview/roll/PlayheadSmoother.h"

#include <algorithm>
#include <cmath>

namespace bt6::ui::midiview {
namespace {

constexpr double pullTowardReport = 0.12;
constexpr double furthestOffSeconds = 0.5;
constexpr double longestSilenceMs = 500.0;

} // namespace

bool PlayheadSmoother::report(std::int64_t position, bool playing, bool jump, double rate, double nowMs) noexcept
{
    const bool nowRunning = playing && position >= 0;
    const bool changed = position != reportedPosition || nowRunning != running;
    sampleRate = rate;
    if (nowRunning != running)
        smoothing = false;
    if (!nowRunning || jump) {
        smoothing = false;
        drawnPosition = position;
    } else if (changed || !smoothing) {
        // An unchanged report while smoothing does not get here, so it counts as silence in
        // advance().
        lastReportMs = nowMs;
        double smoothed = static_cast<double>(position);
        if (smoothing) {
            // At a rate of 48000, a base of 48000 and 100 ms later a report of 53000, the
            // prediction is 52800, the error 200 and the new base 52824.
            const double predicted = smoothedPosition + (nowMs - smoothingTimeMs) * 0.001 * rate;
            const double error = static_cast<double>(position) - predicted;
            smoothed = std::abs(error) > furthestOffSeconds * rate ? static_cast<double>(position)
                                                                   : predicted + pullTowardReport * error;
        }
        smoothedPosition = smoothed;
        smoothingTimeMs = nowMs;
        smoothing = true;
        drawnPosition = std::llround(smoothed);
    }
    reportedPosition = position;
    running = nowRunning;
    return changed;
}

std::optional<std::int64_t> PlayheadSmoother::advance(double nowMs) noexcept
{
    if (!running || !smoothing)
        return std::nullopt;
    double predicted = smoothedPosition + (nowMs - smoothingTimeMs) * 0.001 * sampleRate;
    if (nowMs - lastReportMs > longestSilenceMs)
        predicted = std::min(predicted, static_cast<double>(reportedPosition) + furthestOffSeconds * sampleRate);
    const auto drawn = std::llround(predicted);
    if (drawn == drawnPosition)
        return std::nullopt;
    drawnPosition = drawn;
    return drawn;
}

} // namespace bt6::ui::midiview
