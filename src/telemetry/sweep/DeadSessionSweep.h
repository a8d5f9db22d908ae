#pragma once

#include "core/Clock.h"
#include "telemetry/TelemetryConfig.h"
#include "telemetry/envelope/Envelope.h"
#include "telemetry/outbox/Outbox.h"
#include "telemetry/records/RecordSources.h"
#include "telemetry/sweep/SweepLaw.h"

#include <functional>
#include <map>
#include <string>

namespace bt6::telem {

/// Finds the sessions of earlier processes that died, claims each marker so that one process alone reports it,
/// reports it as a crash or an unclean exit, and clears its files. Worker thread (bt6-telemetry).
class DeadSessionSweep {
public:
    enum Outcome : int { Queued = 0, CleanEnd = 1, TooShort = 2, LeftToCrashClient = 3, SweepFull = 4, Failed = 5,
                         ExcludedHost = 6 };

    using Submit = std::function<bool(const juce::String& eventId, const juce::var& event,
                                      const Attachments& attachments, int submitCode)>;

    struct Env {
        const core::Clock& clock;
        CrashFolders crashFolders;
        Submit submit;
        std::function<bool()> shouldStop;
        LogLine log;
    };

    /// What the sweep knows of its own session.
    struct Session {
        juce::File folder, markerFile, logFile;
        juce::String osName, installId;
    };

    explicit DeadSessionSweep(Env environment) : env(std::move(environment)) {}

    void sweepDeadSessions(const Session& own, const ScheduleLimits& limits);

private:
    void removeOldCompanions(const Session& own, std::int64_t now) const;
    void handleMarker(const Session& own, const juce::File& markerFile, const ScheduleLimits& limits);
    bool findDeadSessionRecord(const juce::var& marker, law::Window window, const std::string& sentList,
                               FoundRecord& record) const;
    bool reportCrashSession(const Session& own, const juce::var& marker, const FoundRecord& record,
                            const juce::File& logFile) const;
    bool reportUncleanSession(const Session& own, const juce::var& marker, const juce::File& logFile) const;
    void traceSweepOutcome(int verdict, int kind, int outcome) const;

    Env env;
    std::map<std::string, law::Sighting> deadSessions;
    int eventsThisSweep = 0;
};

/// The log a marker names, when it is a session log directly in the telemetry folder; otherwise none.
juce::File sessionLogOf(const juce::var& marker, const juce::File& telemetryFolder);

} // namespace bt6::telem
