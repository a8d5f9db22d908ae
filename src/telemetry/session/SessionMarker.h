#pragma once

#include "core/Clock.h"
#include "telemetry/TelemetryConfig.h"
#include "telemetry/session/ExitMarkerGuard.h"

#include <juce_core/juce_core.h>

#include <cstdint>

namespace bt6::telem {

/// This session's marker and log in the telemetry folder: written at the start and at every heartbeat, deleted at a
/// clean end, left behind by a death for a later session's sweep. Worker thread (bt6-telemetry), and the owner once
/// that thread has ended.
class SessionMarker {
public:
    /// What the heartbeat shows of the process at the moment it is written.
    struct Pulse {
        bool pingInstalled = false;
        std::int64_t mainThreadMs = 0; ///< when the message thread last answered, 0 before it has
        std::int64_t stallMs = 0;
        std::int64_t teardownMs = 0; ///< 0 unless a teardown is in progress
    };

    explicit SessionMarker(const core::Clock& clock, ExitMarkerGuard& exitGuard = exitMarkerGuard())
        : time(clock), guard(exitGuard)
    {}

    /// Makes the folder, reads the installation id, fixes the file names and the start, and writes the first beat.
    void startSession(const juce::File& telemetryFolder, const TelemetryConfig& config, const Pulse& pulse);

    /// The marker, then the filtered and scrubbed recent log. Nothing once the process is exiting.
    void writeSessionMarker(const TelemetryConfig& config, const Pulse& pulse);

    /// A clean end: the marker and the log go.
    void removeFiles() const;

    const juce::File& folder() const noexcept { return telemetryFolder; }
    const juce::File& markerFile() const noexcept { return marker; }
    const juce::File& logFile() const noexcept { return log; }
    const juce::String& installId() const noexcept { return install; }
    std::int64_t startMs() const noexcept { return sessionStartMs; }

    /// The marker's members in their order; exposed for the format's tests.
    juce::var markerObject(const TelemetryConfig& config, const Pulse& pulse, std::int64_t beatMs) const;

private:
    const core::Clock& time;
    ExitMarkerGuard& guard;
    juce::File telemetryFolder, marker, log;
    juce::String install;
    std::int64_t sessionStartMs = 0;
};

/// The marker's text as it is written: one line of JSON.
juce::String markerLine(const juce::var& marker);

} // namespace bt6::telem
