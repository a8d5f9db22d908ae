#pragma once

#include "telemetry/records/CrashRecord.h"

#include <juce_core/juce_core.h>

#include <cstdint>

/// Readers of a dead session's files, and the filter that keeps record dumps out of every log that leaves.
namespace bt6::telem {

/// The state, size and age of a dead session's log.
struct LogTailFacts {
    enum State : int { Present = 0, Missing = 1, Empty = 2, Stale = 3 };

    int state = Missing;
    std::int64_t bytes = 0;
    std::int64_t ageMs = 0; ///< the last heartbeat less the log's last write
};

/// Drops the lines whose message begins "L 0x" or "W 0x"; a text without either comes back byte for byte. Pure.
juce::String filterLogText(const juce::String& text);

/// Not the audio thread.
LogTailFacts readLogTailFacts(const juce::var& marker, const juce::File& logFile);

/// The marker's "pid", "launchMs" and "startMs". Pure.
RecordIdentity markerIdentity(const juce::var& marker);

/// A member as a 64-bit integer; 0 when missing or when the marker is no object. Pure.
std::int64_t markerInt(const juce::var& marker, const char* name);
juce::String markerText(const juce::var& marker, const char* name);

} // namespace bt6::telem
