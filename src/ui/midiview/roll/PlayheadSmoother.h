#pragma once

#include <cstdint>
#include <optional>

namespace bt6::ui::midiview {

/// Where the piano roll draws the playhead between the host's reports. While the transport runs, the drawn position
/// runs on from the last report at the sample rate, is pulled 12 % of the way toward each new report (or
/// jumps to one more than half a second off), and runs at most half a second past a report that stops coming.
/// Message thread.
class PlayheadSmoother {
public:
    /// Message thread. Takes a report in; true when it moved the playhead or started or stopped the transport.
    /// Running is playing at a position of 0 or more; a jump or a stop draws the reported position as it is.
    bool report(std::int64_t position, bool playing, bool jump, double sampleRate, double nowMs) noexcept;

    /// Message thread. The drawn position at a refresh of the display, when it moved since it was last drawn.
    std::optional<std::int64_t> advance(double nowMs) noexcept;

    /// Message thread. Until the next report, the drawn position stays where it is.
    void hold() noexcept { smoothing = false; }

    bool isRunning() const noexcept { return running; }
    /// The last position reported, -1 before any.
    std::int64_t reported() const noexcept { return reportedPosition; }
    /// The position the playhead is drawn at, -1 for none.
    std::int64_t drawn() const noexcept { return drawnPosition; }

private:
    bool running = false;
    bool smoothing = false;
    double smoothedPosition = 0.0, smoothingTimeMs = 0.0, lastReportMs = 0.0;
    double sampleRate = 44100.0;
    std::int64_t reportedPosition = -1, drawnPosition = -1;
};

} // namespace bt6::ui::midiview
