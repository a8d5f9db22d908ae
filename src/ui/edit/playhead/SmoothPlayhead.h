#pragma once

#include <cstdint>

namespace bt6::ui::edit {

/// A playhead that glides between the transport's reports. Positions are samples, negative for none; times are
/// milliseconds.
class SmoothPlayhead {
public:
    enum class Outcome {
        Started,  ///< The glide begins here.
        Tracked,  ///< Near the prediction, which is eased towards it.
        Resynced, ///< Far from the prediction, which is dropped.
    };

    std::int64_t reported() const noexcept { return target; }
    std::int64_t displayed() const noexcept { return shown; }

    /// Stands still at the position.
    void jumpTo(std::int64_t position) noexcept;

    /// A position that held at `reportMs`. The displayed one moves only with `advanceTo`.
    Outcome track(std::int64_t position, double reportMs) noexcept;

    /// Moves the displayed position, at most half a second past the last report. True when it changed.
    bool advanceTo(double timeMs) noexcept;

    void stopGliding() noexcept { gliding = false; }

    /// The timeline lost that many samples at its front.
    void shiftBack(std::int64_t samples) noexcept;

    double samplesPerSecond = 44100.0;

private:
    double predictionAt(double timeMs) const noexcept;

    std::int64_t target = -1;
    std::int64_t shown = -1;
    bool gliding = false;
    double smoothed = 0.0;
    double lastReportMs = 0.0;
};

} // namespace bt6::ui::edit
