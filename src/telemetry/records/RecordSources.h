#pragma once

#include "telemetry/records/CrashRecord.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <string>
#include <vector>

/// Where crash handlers leave their records, and the searches that find a dead session's record there: the host's
/// own dump folders, the operating system's error reports and the standalone program's crash database. They only
/// read. Worker thread (bt6-telemetry).
namespace bt6::telem {

/// The user's folders below which hosts and the system keep crash records. Empty folders are unknown.
struct CrashFolders {
    juce::File localAppData, roamingAppData, documents;
    juce::String programData; ///< the "ProgramData" variable, used only when absolute

    /// This account's folders.
    static CrashFolders ofUser();
};

/// Folders where a host of this program name (no extension) keeps its dumps.
juce::Array<juce::File> hostDumpFolders(const CrashFolders& folders, const juce::String& programName);

/// The newest minidump in the folders that lists the product, lies in the window and matches the session.
bool findMinidumps(const juce::Array<juce::File>& folders, std::int64_t startMs, std::int64_t endMs,
                   const std::string& sentList, FoundRecord& record, const RecordIdentity& session);

juce::Array<juce::File> werReportRoots(const CrashFolders& folders);

using RecordAcceptTest = std::function<bool(const juce::File&, const juce::String&)>;

/// The newest "AppCrash_" report of the program in the window that the test accepts, with its smallest minidump.
bool findWerReports(const juce::Array<juce::File>& roots, const juce::String& programFileName, std::int64_t startMs,
                    std::int64_t endMs, juce::String& reportText, juce::String& reportFileName,
                    std::int64_t& reportTimeMs, juce::String& minidumpPath, const RecordAcceptTest& accept);

bool isAppCrashFolderName(const juce::String& folderName, const juce::String& programName);
juce::String reportValue(const juce::String& text, const juce::String& key);
bool werReportMatchesHost(const juce::String& folderName, const juce::String& text, const juce::String& programName);

/// One record of the crash database's "metadata".
struct SdkReportEntry {
    std::string uuid;
    std::string path; ///< below the database's "reports"
    std::int64_t creationTime = 0;
    std::int32_t state = 0;
    bool uploaded = false;
};

std::vector<SdkReportEntry> readSdkMetadata(std::string_view bytes);

/// The newest completed, not uploaded dump of the database that matches the session.
bool findSdkReports(const juce::File& database, std::int64_t startMs, std::int64_t endMs, const std::string& sentList,
                    FoundRecord& record, const RecordIdentity& session);

/// Any dump of the session in the database's "reports", uploaded or not.
bool hasSdkDumpInWindow(const juce::File& database, std::int64_t startMs, std::int64_t endMs,
                        const RecordIdentity& session);

} // namespace bt6::telem
