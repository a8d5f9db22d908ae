#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

/// What a crash handler left on disk for a dead session, and how it is tied to that session. Pure; any thread.
namespace bt6::telem {

enum RecordKind : int {
    NoRecord = 0,
    OsIps = 1,
    OsCrashReport = 2,
    WindowsErrorReport = 3,
    HostMinidump = 4,
    StandaloneSdkMinidump = 5,
};

/// How a record was matched to its session; 0 also means "of another session".
enum MatchGrade : int { NoMatch = 0, PidMatch = 1, LaunchMatch = 2, TimeMatch = 3 };

/// The crash record found for a dead session. A source that takes a record resets it first.
struct FoundRecord {
    int kind = NoRecord;
    juce::String file; ///< the record's file name, no folder
    juce::String text; ///< the report text of the report kinds
    std::string minidump;
    std::vector<std::string> maskTexts; ///< masked in the minidump before it is sent
    std::array<std::string, 4> blame;   ///< module, id, name, version from a host's crash upload
    std::int64_t timeMs = 0;
    std::string key; ///< its line in the sent-records list
    int match = NoMatch;
};

/// Process id, launch time and time, in ms since 1970; 0 or less is unknown. Of a session the time is its start.
struct RecordIdentity {
    std::int64_t pid = 0;
    std::int64_t launchMs = 0;
    std::int64_t timeMs = 0;
};

const char* recordKindName(int kind) noexcept;
const char* matchGradeName(int grade) noexcept;

int matchRecordToSession(const RecordIdentity& record, const RecordIdentity& session) noexcept;

/// "name|0|time".
std::string recordKey(std::string_view fileName, std::int64_t timeMs);

/// The process id and launch time in a Windows error report's "AppSessionGuid="; zeros when absent.
std::pair<std::int64_t, std::int64_t> readAppSessionGuid(std::string_view text);

/// The number in brackets on a crash report's "Process:" line; 0 when absent.
std::int64_t readProcessLinePid(std::string_view text);

/// "2024-01-15 10:23:45.123 +0100" in ms since 1970 UTC; 0 for any other form.
std::int64_t parseReportTime(std::string_view text);

} // namespace bt6::telem
