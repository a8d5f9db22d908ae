#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <string>
#include <string_view>

/// "sent-records.txt": one key a line for each crash record and dead session already reported, the newest 256.
namespace bt6::telem {

/// A whole line equals the key; a CR before the LF is not part of the line. Pure.
bool sentListContains(std::string_view list, std::string_view key);

/// The newest 255 non-empty lines, then the key, each ending LF. Pure.
std::string sentListAppend(std::string_view list, std::string_view key);

/// "session " + marker file name + " " + start.
std::string sessionSentKey(std::string_view markerName, std::int64_t startMs);

/// Empty when the file is missing. Not the audio thread.
std::string readSentRecords(const juce::File& telemetryFolder);

/// Replaces the list whole through a temporary file, without CR bytes. Failures are not reported.
void writeSentRecords(const juce::File& telemetryFolder, std::string_view text);

} // namespace bt6::telem
