#pragma once

#include <limits>
#include <optional>

namespace bt6::ui::edit {

/// Turns the display's refresh stamps into the time at which a picture that is asked for now will be seen, so that
/// motion is even although the callbacks are not. All times are milliseconds.
class FrameClock {
public:
    /// Never less than the answer before.
    double update(double vblankSeconds, double nowMs) noexcept;

    /// Learns how long a paint takes to follow its request.
    void notePaintDelay(double delayMs) noexcept;

    double period() const noexcept { return periodMs; }

    /// How long after its refresh the last callback came.
    double lateness() const noexcept { return latenessMs; }

private:
    double expectedPeriods() const noexcept;

    std::optional<double> lastVblankMs;
    double offsetMs = 0.0;
    double latenessMs = 0.0;
    double lastResult = std::numeric_limits<double>::lowest();
    double periodMs = 1000.0 / 60.0;
    double phaseMs = 1.0;
    double spreadMs = 0.0;
};

} // namespace bt6::ui::edit
