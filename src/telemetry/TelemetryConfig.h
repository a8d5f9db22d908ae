#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

namespace bt6::telem {

/// What the process tells the telemetry service about itself. The first instance's configuration wins.
struct TelemetryConfig {
    juce::String version;
    juce::String format;
    juce::String host;
    juce::String hostPath;
    juce::String osName;
    bool crashSdkActive = false;
    std::int64_t processId = 0;
    std::int64_t launchMs = 0;
    juce::String sourceCommit;
    juce::String sessionId; ///< the standalone program's; the plug-ins leave it empty
};

/// The milliseconds that drive the telemetry thread.
struct ScheduleLimits {
    std::int64_t markerIntervalMs = 30000;
    std::int64_t firstSweepDelayMs = 20000;
    std::int64_t sweepIntervalMs = 60000;
    std::int64_t liveBeatAgeMs = 45000;
    std::int64_t recentDeathMs = 300000;
    std::int64_t recheckDelayMs = 90000;
    std::int32_t stopTimeoutMs = 5000;
    std::int64_t retryBaseMs = 60000;
    std::int64_t mainThreadStallMs = 10000;
};

/// One error notice waiting for the telemetry thread.
struct ErrorDialogRecord {
    int code = 0;
    juce::String title;
    juce::String body;
    juce::StringPairArray tags{true};
};

} // namespace bt6::telem
