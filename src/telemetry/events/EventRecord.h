#pragma once

#include "telemetry/TelemetryConfig.h"
#include "telemetry/records/CrashRecord.h"
#include "telemetry/session/SessionLog.h"

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

/// The events that telemetry sends: a crash of a dead session, a dead session without a crash record, and an error
/// notice of this one. Each is a `juce::var` object whose members keep the order in which they were first set.
/// Built, changed and written on the telemetry thread; pure.
namespace bt6::telem {

/// The dead session's release: its prefix when the build knows it, "brontal6@" otherwise, then its version.
juce::String releaseFromMarker(const juce::var& marker);

/// The event's "user": an object whose one member "id" is the installation id.
juce::var eventUser(const juce::String& installId);

/// The marker's "format" is exactly "Standalone".
bool isStandaloneMarker(const juce::var& marker);

/// @name Common tags and facts
/// @{
juce::String hostExeName(const juce::String& path);
void addHostExeTag(juce::var& event, const juce::String& path);
void addSourceCommitTag(juce::var& event, const juce::String& commit);
juce::String markerSourceCommit(const juce::var& marker);
void addLogTail(juce::var& event, const LogTailFacts& facts);
std::int64_t markerTeardownMs(const juce::var& marker);
/// @}

/// @name Session facts of dead-session events
/// @{
juce::var addSessionExtras(const juce::var& marker, const FoundRecord& record);
void addMainThreadTags(juce::DynamicObject& tags, const juce::var& marker);
/// @}

/// @name Crash events
/// @{
juce::var buildCrashEvent(const juce::var& marker, bool productNamed, const juce::String& eventId,
                          const juce::String& timestamp, const juce::String& osName, const juce::String& installId);
juce::var addCrashRecordDetails(const juce::var& marker, const FoundRecord& record, const juce::String& eventId,
                                const juce::String& timestamp, const juce::String& osName,
                                const juce::String& installId);
std::vector<std::int64_t> readThreadIds(const juce::var& marker, const char* member);
/// @}

/// @name Error-notice and unclean-exit events
/// @{
juce::var buildErrorDialogEvent(const ErrorDialogRecord& record, const juce::String& eventId,
                                const juce::String& timestamp, const TelemetryConfig& config,
                                const juce::String& installId);
juce::var buildUncleanExitEvent(const juce::var& marker, const juce::String& eventId, const juce::String& timestamp,
                                const juce::String& osName, const juce::String& installId);
/// @}

} // namespace bt6::telem
