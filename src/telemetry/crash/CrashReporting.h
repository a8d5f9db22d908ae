#pragma once

#include "telemetry/crash/CrashClient.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>

/// The standalone program's native crash reports. Its entry installs the hook table; the plug-ins install none, so
/// there crash reporting never starts.
namespace bt6::telem {

/// What the standalone processor hands to the crash client's start.
struct CrashReportSettings {
    juce::String version;
    juce::String databasePath;
    juce::String handlerPath;
    bool development = false;
    juce::String installId;
    juce::String logFile;
    juce::String sourceCommit;
};

/// The four functions that the standalone program's entry installs. A caller checks each pointer.
struct CrashReportHooks {
    bool (*start)(const CrashReportSettings&);
    void (*stop)();
    bool (*isActive)();
    void (*setTag)(const char* key, const char* value);
};

/// The table of this file's functions.
const CrashReportHooks& crashReportHookTable();

/// Any thread. Null until the program entry installs the table.
std::atomic<const CrashReportHooks*>& installedCrashReportHooks();

/// Not the audio thread. Starts the client once the handler program is found and the endpoint is complete.
bool startCrashReporting(const CrashReportSettings& settings);
void stopCrashReporting();
bool crashReportingActive();
void setCrashReportTag(const char* key, const char* value);

/// Under the log's lock, for each line the log writes while the client runs.
void addLogBreadcrumb(const juce::String& line);

/// A line whose message is no record dump.
bool isBreadcrumbText(const juce::String& line);

/// The handler program beside this program.
juce::File crashpadHandlerPath();

/// Replaces the client that `startCrashReporting` uses, and the address settings it reads. A test seam.
void useCrashClientForTest(std::unique_ptr<CrashClient> client, const juce::String& dsn);

} // namespace bt6::telem

namespace bt6::core {

/// The first call starts crash reporting through the installed table and keeps the answer; later calls return it.
/// Without a table: trace 2561 and false.
bool runOnceHook(const telem::CrashReportSettings& settings);

} // namespace bt6::core
