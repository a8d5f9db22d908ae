/*
 * Goes through the markers that other sessions left in the telemetry folder and reports the dead
 * ones as a crash or an unclean exit. For one marker the path is heartbeat age, excluded host,
 * search for a crash record, verdict, confirmation, claim by rename, report, cleanup. Up to the
 * claim, an undecided marker stays where it is for a later sweep; after the claim its files go,
 * whatever the outcome. The first sightings in deadSessions carry over from sweep to sweep, so an
 * unclean exit without a record is confirmed only if the same object sweeps again, while the event
 * count starts afresh each time.
 */
#include "telemetry/sweep/DeadSessionSweep.h"

#include "core/log/Trace.h"
#include "core/text/JsonDigits.h"
#include "telemetry/events/EventRecord.h"
#include "telemetry/records/IpsReport.h"
#include "telemetry/records/Minidump.h"
#include "telemetry/session/SessionFacts.h"
#include "telemetry/session/SessionLog.h"
#include "telemetry/sweep/SentRecords.h"

namespace bt6::telem {
namespace {

// 24 hours in ms.
constexpr std::int64_t companionAgeMs = 86400000;
// One hour in ms.
constexpr std::int64_t lockAgeMs = 3600000;
constexpr int mostEventsPerSweep = 3;
constexpr std::size_t mostRememberedSessions = 64;
constexpr std::uint16_t sweepOutcomeTrace = 0x0A42;

// The verdict numbers of the trace line, separate from law::Verdict: there Crashed is 2, here 2 is
// an excluded host.
enum TracedVerdict : int { CrashVerdict = 0, UncleanVerdict = 1, ExcludedVerdict = 2 };

// Negative when the file's time lies ahead of the clock, so such a file counts as young and is
// kept.
std::int64_t ageOf(const juce::File& file, std::int64_t now)
{
    return now - lastWriteMs(file);
}

// Appends to the whole name, extension included: "marker-a.json" with ".exit" gives
// "marker-a.json.exit", the form removeOldCompanions searches for.
juce::File sibling(const juce::File& file, const juce::String& suffix)
{
    return file.getParentDirectory().getChildFile(file.getFileName() + suffix);
}

/// The text between the last backslash or slash and the last dot after it.
juce::String programNameOf(const juce::String& hostPath)
{
    // Cutting at both separators handles either path style: "C:\Apps\Host.2.exe" gives "Host.2",
    // since only the last dot ends the name.
    const auto name = hostPath.fromLastOccurrenceOf("/", false, false).fromLastOccurrenceOf("\\", false, false);
    return name.containsChar('.') ? name.upToLastOccurrenceOf(".", false, false) : name;
}

} // namespace

// The path comes from the marker's text, and handleMarker attaches and deletes the file returned
// here. It must therefore be absolute, a direct child of the folder and named log-*.txt; otherwise
// an empty File comes back, which callers test for.
juce::File sessionLogOf(const juce::var& marker, const juce::File& telemetryFolder)
{
    const auto path = markerText(marker, "logFile");
    if (path.isEmpty() || !juce::File::isAbsolutePath(path))
        return {};
    const juce::File log(path);
    const auto name = log.getFileName();
    if (log.getParentDirectory() != telemetryFolder || !name.startsWith("log-") || !name.endsWith(".txt"))
        return {};
    return log;
}

void DeadSessionSweep::sweepDeadSessions(const Session& own, const ScheduleLimits& limits)
{
    // An empty folder means the session has no telemetry folder, so there is nothing to search.
    if (own.folder == juce::File())
        return;
    eventsThisSweep = 0;
    removeOldCompanions(own, env.clock.wallMillis());
    for (const auto& markerFile : own.folder.findChildFiles(juce::File::findFiles, false, "marker-*.json")) {
        // Asked between markers only, so a marker once begun is carried through to its end.
        if (env.shouldStop && env.shouldStop())
            return;
        if (markerFile != own.markerFile)
            handleMarker(own, markerFile, limits);
    }
}

// Clears files that handleMarker does not reach because their marker is gone or was claimed by a
// process that did not finish. Age alone decides for claims and locks; logs and exit files must
// also have lost their marker.
void DeadSessionSweep::removeOldCompanions(const Session& own, std::int64_t now) const
{
    const auto& folder = own.folder;
    for (const auto& claimed : folder.findChildFiles(juce::File::findFiles, false, "*.claimed"))
        if (ageOf(claimed, now) > companionAgeMs)
            claimed.deleteFile();
    for (const auto& lock : folder.findChildFiles(juce::File::findFiles, false, "marker-*.lock"))
        if (ageOf(lock, now) > lockAgeMs)
            lock.deleteFile();
    for (const auto& log : folder.findChildFiles(juce::File::findFiles, false, "log-*.txt")) {
        if (log == own.logFile)
            continue;
        const auto name = log.getFileName();
        // "log-" and ".txt" take 8 characters, so a longer name has a middle part that leads to
        // its marker: "log-ab.txt" belongs to "marker-ab.json". While that marker or its claimed
        // form exists, the log is kept at any age, because a report may still need it.
        if (name.length() > 8) {
            const auto markerName = "marker-" + name.substring(4, name.length() - 4) + ".json";
            if (folder.getChildFile(markerName).existsAsFile()
                || folder.getChildFile(markerName + ".claimed").existsAsFile())
                continue;
        }
        if (ageOf(log, now) > companionAgeMs)
            log.deleteFile();
    }
    // Dropping the last extension turns "marker-a.json.exit" into "marker-a.json". While that
    // marker exists the exit file must stay, as it is the sign that keeps the session from being
    // reported as unclean.
    for (const auto& exit : folder.findChildFiles(juce::File::findFiles, false, "marker-*.json.exit"))
        if (!exit.withFileExtension({}).existsAsFile() && ageOf(exit, now) > companionAgeMs)
            exit.deleteFile();
}

// Judges one marker and, once the verdict is final, claims, reports and clears it. Returning early
// leaves the marker for another sweep, except where the branch deletes it first.
void DeadSessionSweep::handleMarker(const Session& own, const juce::File& markerFile, const ScheduleLimits& limits)
{
    const auto text = markerFile.loadFileAsString();
    // Text that may hold an overlong number is not given to the parser; it becomes an empty var
    // and is deleted below like any other text that is not a JSON object.
    const auto marker = core::mayHoldOverlongNumber(text.toStdString()) ? juce::var() : juce::JSON::parse(text);
    if (!marker.isObject()) {
        markerFile.deleteFile();
        return;
    }
    const auto beat = markerInt(marker, "beatMs"), start = markerInt(marker, "startMs");
    auto now = env.clock.wallMillis();
    // A quick way out before any record search. A beat ahead of the clock gives a negative age and
    // also counts as alive.
    if (now - beat < limits.liveBeatAgeMs)
        return;

    const auto exitFile = sibling(markerFile, ".exit");
    const auto logFile = sessionLogOf(marker, own.folder);
    // Sessions of an excluded host are cleared without a claim, since nothing is submitted for
    // them. The marker goes last, so an interrupted cleanup is taken up again by the next sweep.
    if (isExcludedHost(markerText(marker, "hostPath").toStdString())) {
        exitFile.deleteFile();
        if (logFile != juce::File())
            logFile.deleteFile();
        markerFile.deleteFile();
        traceSweepOutcome(ExcludedVerdict, NoRecord, ExcludedHost);
        return;
    }

    // For these sessions the crash client's own database is searched before the operating system's
    // records, and a session without a usable record is left to that client.
    const bool standaloneSdk = isStandaloneMarker(marker) && static_cast<bool>(marker.getProperty("crashSdk", false));
    auto list = readSentRecords(own.folder);
    FoundRecord record;
    const auto window = law::recordWindow(start, beat);
    const auto identity = markerIdentity(marker);
    std::int64_t recordTime = 0;
    // Without a known start and beat there is no window to search, so recordTime stays 0 and the
    // verdict cannot be Crashed.
    if (beat >= 1 && start >= 1) {
        if (standaloneSdk) {
            const auto database = own.folder.getSiblingFile("SentryDB");
            if (findSdkReports(database, window.fromMs, window.toMs, list, record, identity)) {
                recordTime = record.timeMs;
            } else if (FoundRecord spare; findDeadSessionRecord(marker, window, list, spare)) {
                const bool sdkHasDump = hasSdkDumpInWindow(database, window.fromMs, window.toMs, identity);
                // The time is taken even when the record itself is then refused. The verdict can
                // so become Crashed while record stays without a kind, which ends below as
                // LeftToCrashClient instead of an unclean exit.
                recordTime = spare.timeMs;
                if (law::osRecordUsable(sdkHasDump, spare.timeMs, env.clock.wallMillis()))
                    record = std::move(spare);
            }
        } else if (findDeadSessionRecord(marker, window, list, record)) {
            recordTime = record.timeMs;
        }
    }

    // Read again because the record search takes time, and the verdict weighs the age of the beat
    // at this moment.
    now = env.clock.wallMillis();
    const int verdict = law::deadSessionVerdict(now, beat, recordTime, limits.liveBeatAgeMs, limits.recentDeathMs);
    if (verdict == law::Alive || verdict == law::AwaitingRecord)
        return;

    const auto name = markerFile.getFileName().toStdString();
    // An unclean verdict rests on silence alone, so it must hold over two sightings with the same
    // beat, recheckDelayMs apart. A record more than a second older than the last beat also leads
    // here; once confirmed, it is still reported as a crash.
    if (verdict == law::Unclean) {
        // Bounds the map for a long-running process. Clearing it only makes the waiting sessions
        // start their confirmation again.
        if (deadSessions.size() > mostRememberedSessions)
            deadSessions.clear();
        auto& sighting = deadSessions[name];
        const auto monotonic = static_cast<std::int64_t>(env.clock.nowMillis());
        // The delay is measured on the monotonic clock, so a change of the wall clock cannot
        // shorten it. A new entry holds beat 0 and fails the check; the beat and the time are then
        // stored, and a beat that has moved restarts the wait.
        if (!law::uncleanConfirmed(sighting, beat, monotonic, limits.recheckDelayMs)) {
            if (sighting.beatMs != beat)
                sighting = {beat, monotonic};
            return;
        }
        // This session was already reported as unclean, so a marker still or again present must
        // not yield a second event. It is removed once its beat is over a day old; its log then
        // has no marker and falls to removeOldCompanions.
        if (record.kind == NoRecord && sentListContains(list, sessionSentKey(name, start))) {
            if (now - beat > companionAgeMs) {
                exitFile.deleteFile();
                markerFile.deleteFile();
            }
            return;
        }
    }

    // Erased before the claim, so if the rename fails an unclean session has to be confirmed anew.
    deadSessions.erase(name);
    const auto claimed = sibling(markerFile, ".claimed");
    // The rename decides which process reports the session: the claimed name no longer matches
    // "marker-*.json", so other sweeps pass over it. Nothing may be submitted before it succeeds.
    if (!lockedRename(markerFile, claimed))
        return;
    const bool exitExists = exitFile.existsAsFile();

    int outcome = CleanEnd;
    // Over the limit the session is still claimed and cleared, but without an event; the trace
    // line records it as SweepFull.
    if (eventsThisSweep >= mostEventsPerSweep) {
        outcome = SweepFull;
    } else if (record.kind != NoRecord) {
        // Set before the attempt, so that both a refused submission and an exception end as Failed
        // and the cleanup below still runs.
        outcome = Failed;
        try {
            if (reportCrashSession(own, marker, record, logFile)) {
                outcome = Queued;
                // The key is stored only after a successful submission, so a failed report does
                // not mark the record as sent.
                if (!record.key.empty())
                    writeSentRecords(own.folder, sentListAppend(list, record.key));
            }
        } catch (...) {
        }
    } else if (standaloneSdk) {
        outcome = LeftToCrashClient;
    } else if (law::uncleanExitQualifies(exitExists, start, beat)) {
        outcome = Failed;
        try {
            if (reportUncleanSession(own, marker, logFile)) {
                outcome = Queued;
                // Read afresh so that keys added since this marker was begun are not overwritten.
                list = readSentRecords(own.folder);
                writeSentRecords(own.folder, sentListAppend(list, sessionSentKey(name, start)));
            }
        } catch (...) {
        }
    } else {
        outcome = exitExists ? CleanEnd : TooShort;
    }
    // Only queued events use up the limit; failed and clean sessions do not.
    if (outcome == Queued)
        ++eventsThisSweep;
    traceSweepOutcome(verdict == law::Crashed ? CrashVerdict : UncleanVerdict, record.kind, outcome);

    claimed.deleteFile();
    exitFile.deleteFile();
    if (logFile != juce::File())
        logFile.deleteFile();
}

// Looks for the host's minidumps first and falls back to Windows error reports. Both searches use
// the same window, sent list and identity, and record is filled in only from the first source that
// has a match.
bool DeadSessionSweep::findDeadSessionRecord(const juce::var& marker, law::Window window, const std::string& sentList,
                                             FoundRecord& record) const
{
    const auto hostPath = markerText(marker, "hostPath");
    const auto program = programNameOf(hostPath);
    if (program.isEmpty())
        return false;
    const auto identity = markerIdentity(marker);
    if (findMinidumps(hostDumpFolders(env.crashFolders, program), window.fromMs, window.toMs, sentList, record,
                      identity))
        return true;

    const auto exe = juce::String(std::string(fileNameOfPath(hostPath.toStdString())));
    const RecordFilter filter(sentList, identity);
    juce::String text, fileName, dumpPath;
    std::int64_t reportTime = 0;
    const auto accept = [&filter](const juce::File& file, const juce::String& report) {
        return filter.acceptRecordFile(file, report);
    };
    if (!findWerReports(werReportRoots(env.crashFolders), exe, window.fromMs, window.toMs, text, fileName, reportTime,
                        dumpPath, accept))
        return false;
    // Reset first, so that nothing from the minidump search mixes with the report's fields.
    record = FoundRecord{};
    record.kind = WindowsErrorReport;
    record.file = fileName;
    record.text = text;
    record.timeMs = reportTime;
    record.key = recordKey(fileName.toStdString(), reportTime);
    record.match = matchRecordToSession(readRecordIdentity(fileName.toStdString(), text.toStdString(), reportTime),
                                        identity);
    // The dump named by the report is optional: if it is missing, empty, larger than
    // largestMinidump or unreadable, the report goes out without it.
    if (const juce::File dump(dumpPath); dumpPath.isNotEmpty() && dump.existsAsFile() && dump.getSize() >= 1
                                          && dump.getSize() <= largestMinidump) {
        juce::MemoryBlock bytes;
        if (dump.loadFileAsData(bytes))
            record.minidump.assign(static_cast<const char*>(bytes.getData()), bytes.getSize());
    }
    return true;
}

// The same event id goes into the event and to submit, so both must come from one newEventId call.
// The result is submit's answer, on which the caller decides whether to store the record's key.
bool DeadSessionSweep::reportCrashSession(const Session& own, const juce::var& marker, const FoundRecord& record,
                                          const juce::File& logFile) const
{
    const auto eventId = newEventId();
    auto event = addCrashRecordDetails(marker, record, eventId, isoTimeText(env.clock.wallMillis()), own.osName,
                                       own.installId);
    addSourceCommitTag(event, markerSourceCommit(marker));
    addLogTail(event, readLogTailFacts(marker, logFile));
    return env.submit(eventId, event, crashAttachments(record, logFile.getFullPathName()), 1);
}

bool DeadSessionSweep::reportUncleanSession(const Session& own, const juce::var& marker,
                                            const juce::File& logFile) const
{
    const auto eventId = newEventId();
    auto event =
        buildUncleanExitEvent(marker, eventId, isoTimeText(env.clock.wallMillis()), own.osName, own.installId);
    addSourceCommitTag(event, markerSourceCommit(marker));
    addLogTail(event, readLogTailFacts(marker, logFile));
    Attachments attachments;
    // logFile is empty when the marker names no acceptable log, and the file may also be gone; the
    // event is then sent without an attachment.
    if (logFile != juce::File() && logFile.existsAsFile())
        attachments.add(sessionLogAttachment(logFile.getFullPathName()));
    return env.submit(eventId, event, attachments, 1);
}

void DeadSessionSweep::traceSweepOutcome(int verdict, int kind, int outcome) const
{
    if (env.log)
        env.log(juce::String::fromUTF8(core::formatTraceLine(sweepOutcomeTrace, {verdict, kind, outcome}).c_str()));
}

} // namespace bt6::telem
