#pragma once

#include "telemetry/records/CrashRecord.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <string>
#include <string_view>

/// The facts that name a process and its build: installation and session ids, the release and commit texts, and
/// the hosts in which no telemetry runs.
namespace bt6::telem {

inline constexpr std::string_view releasePrefix = "brontal6@";

/// The 32 characters in "install-id", made and stored when missing or of another length. Any thread.
juce::String readInstallId(const juce::File& telemetryFolder);

/// Lowercase hexadecimal of the clock's low 24 bits, "-", eight random hexadecimal digits. Any thread.
juce::String makeSessionId(std::int64_t wallMillis);

/// 1 to 32 characters of "0123456789abcdef-". Pure.
bool isValidSessionId(const juce::String& id);

/// The candidate prefix if it is "brontal6@", else the default, then the version. Pure.
std::string releaseName(std::string_view candidatePrefix, std::string_view version, std::string_view defaultPrefix);

/// At most 12 lowercase hexadecimal digits with an optional "-dirty", or "unknown". Pure.
std::string normalizeSourceCommit(std::string_view commit);

/// The text after the last "/" or "\" of a path. Pure.
std::string_view fileNameOfPath(std::string_view path) noexcept;

/// The program file is named "bt6..." or "araprobe..." (ASCII case ignored): such a host runs no telemetry. Pure.
bool isExcludedHost(std::string_view hostPath);

/// This process: its id and launch time (0 when unknown). Any thread.
RecordIdentity processIdentity();

/// The running program's path. Any thread.
juce::String hostProgramPath();

/// The commit this build was made from, as the build recorded it.
juce::String buildSourceCommit();

/// 32 lowercase hexadecimal digits of a fresh version-4 identifier. Any thread.
juce::String newEventId();

/// The time as JUCE writes ISO 8601 with dividers: local time, milliseconds and the offset. Pure.
juce::String isoTimeText(std::int64_t wallMillis);

} // namespace bt6::telem
