#include "telemetry/sweep/DeadSessionSweep.h"

#include "telemetry/CrashFixtures.h"
#include "telemetry/FileStamp.h"
#include "telemetry/TelemetryRig.h"
#include "telemetry/session/SessionMarker.h"
#include "telemetry/sweep/SentRecords.h"

#include <gtest/gtest.h>

namespace bt6::telem {
namespace {

struct Submitted {
    juce::var event;
    Attachments attachments;
};

constexpr std::int64_t startOfTest = 1'797'466'219'000;

class Sweeps : public testing::Test {
protected:
    Sweeps() { folder.createDirectory(); }

    DeadSessionSweep makeSweep(std::vector<Submitted>& into)
    {
        return DeadSessionSweep({clock, folders,
                                 [&into](const auto&, const auto& event, const auto& attachments, int) {
                                     into.push_back({event, attachments});
                                     return true;
                                 },
                                 {}, [this](const juce::String& line) { traces.add(line); }});
    }

    /// A marker of another session whose last beat is now, with its log beside it.
    juce::File writeMarker(const juce::String& id, std::int64_t sessionMs, const juce::String& extra = {})
    {
        const auto log = writeFile(folder.getChildFile("log-" + id + ".txt"), "t  last words\n", clock.wallMillis());
        const auto now = clock.wallMillis();
        const auto json = R"({"hostPath":"/opt/host/Host","host":"Host","format":"VST3","version":"6.0.13",)"
                          R"("releasePrefix":"brontal6@","startMs":)" + juce::String(now - sessionMs)
                          + R"(,"beatMs":)" + juce::String(now) + R"(,"logFile":")" + log.getFullPathName()
                          + R"(","crashSdk":false,"sourceCommit":"unknown","pid":4242)" + extra + "}";
        return writeFile(folder.getChildFile("marker-" + id + ".json"), json.toStdString(), now);
    }

    static juce::File writeFile(const juce::File& file, const std::string& text, std::int64_t ms)
    {
        return test::writeFile(file, text, ms);
    }

    void sweepOnce(DeadSessionSweep& sweep) { sweep.sweepDeadSessions(own, limits); }

    test::SteppedClock clock{startOfTest};
    const juce::File home = juce::File::getSpecialLocation(juce::File::userHomeDirectory);
    const juce::File folder = home.getChildFile("data/Brontal 6/telemetry");
    CrashFolders folders{home.getChildFile("data"), home.getChildFile("data"), home.getChildFile("Documents"), {}};
    DeadSessionSweep::Session own{folder, folder.getChildFile("marker-self.json"), folder.getChildFile("log-self.txt"),
                                  "Linux", "install"};
    ScheduleLimits limits;
    juce::StringArray traces;
};

} // namespace

TEST_F(Sweeps, ADeadSessionWithoutARecordIsReportedOnceConfirmed)
{
    std::vector<Submitted> sent;
    auto sweep = makeSweep(sent);
    const auto marker = writeMarker("aa", 60000);

    clock.advanceMs(44999);
    sweepOnce(sweep);
    clock.advanceMs(1);
    sweepOnce(sweep);
    clock.advanceMs(300000 - 45000);
    sweepOnce(sweep);
    clock.advanceMs(89999);
    sweepOnce(sweep);
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(marker.existsAsFile());

    clock.advanceMs(1);
    sweepOnce(sweep);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].event["tags"]["kind"].toString(), "unclean-exit");
    EXPECT_EQ(sent[0].event["tags"]["log_tail"].toString(), "present");
    ASSERT_EQ(sent[0].attachments.size(), 1);
    EXPECT_EQ(sent[0].attachments[0].data.toString(), "t  last words\n");
    EXPECT_EQ(traces, juce::StringArray("D 0x0A42 1 0 0"));
    EXPECT_TRUE(folder.findChildFiles(juce::File::findFiles, false, "marker-aa*").isEmpty());
    EXPECT_FALSE(folder.getChildFile("log-aa.txt").exists());
    EXPECT_TRUE(sentListContains(readSentRecords(folder), sessionSentKey("marker-aa.json", startOfTest - 60000)));
}

TEST_F(Sweeps, ShortSessionsAndCleanExitsSendNothing)
{
    std::vector<Submitted> sent;
    auto sweep = makeSweep(sent);
    writeMarker("short", 59999);
    writeMarker("clean", 600000);
    writeFile(folder.getChildFile("marker-clean.json.exit"), "", clock.wallMillis());
    clock.advanceMs(300000);
    sweepOnce(sweep);
    clock.advanceMs(90000);
    sweepOnce(sweep);
    EXPECT_TRUE(sent.empty());
    traces.sort(false);
    EXPECT_EQ(traces, juce::StringArray({"D 0x0A42 1 0 1", "D 0x0A42 1 0 2"})) << traces.joinIntoString(", ");
    EXPECT_TRUE(folder.findChildFiles(juce::File::findFiles, false, "marker-*").isEmpty());
}

TEST_F(Sweeps, AHostMinidumpThatListsTheProductIsACrashAtOnce)
{
    std::vector<Submitted> sent;
    auto sweep = makeSweep(sent);
    writeMarker("dump", 600000, R"(,"hostPath":"/opt/Cubase 14/Cubase14")");
    const auto dump = test::makeMinidump({.timeStampSeconds = static_cast<std::uint32_t>(startOfTest / 1000),
                                          .modules = {"/opt/Cubase 14/Cubase14", "/home/kim/.vst3/Brontal 6.vst3/x.so"},
                                          .processId = 4242});
    test::writeFile(home.getChildFile("Documents/Steinberg/CrashDumps/crash1.mdmp"), dump, startOfTest);

    clock.advanceMs(45000);
    sweepOnce(sweep);
    ASSERT_EQ(sent.size(), 1u);
    const auto& event = sent[0].event;
    EXPECT_EQ(event["level"].toString(), "fatal");
    EXPECT_EQ(event["platform"].toString(), "native");
    EXPECT_EQ(event["tags"]["crash_record"].toString(), "host-minidump");
    EXPECT_EQ(event["extra"]["crash_record_match"].toString(), "pid");
    ASSERT_EQ(sent[0].attachments.size(), 2);
    EXPECT_EQ(sent[0].attachments[0].filename, "crash1.dmp");
    ASSERT_EQ(sent[0].attachments[0].data.getSize(), dump.size());
    const std::string masked(static_cast<const char*>(sent[0].attachments[0].data.getData()), dump.size());
    EXPECT_NE(dump.find(std::string("k\0i\0m\0", 6)), std::string::npos);
    EXPECT_EQ(masked.find(std::string("k\0i\0m\0", 6)), std::string::npos);
    EXPECT_NE(masked.find(std::string("_\0_\0_\0", 6)), std::string::npos);
    EXPECT_EQ(traces, juce::StringArray("D 0x0A42 0 4 0"));
    EXPECT_TRUE(sentListContains(readSentRecords(folder), recordKey("crash1.mdmp", startOfTest)));
}

TEST_F(Sweeps, TheLogOfAMarkerIsSentOnlyFromTheTelemetryFolder)
{
    std::vector<Submitted> sent;
    auto sweep = makeSweep(sent);
    const auto secret = writeFile(home.getChildFile("secret.txt"), "t  private notes\n", startOfTest);
    writeMarker("elsewhere", 600000, R"(,"logFile":")" + secret.getFullPathName() + "\"");
    clock.advanceMs(300000);
    sweepOnce(sweep);
    clock.advanceMs(90000);
    sweepOnce(sweep);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0].attachments.isEmpty());
    EXPECT_EQ(sent[0].event["tags"]["log_tail"].toString(), "missing");
    EXPECT_TRUE(secret.existsAsFile());
}

TEST_F(Sweeps, ExcludedHostsAndCorruptMarkersAreDeleted)
{
    std::vector<Submitted> sent;
    auto sweep = makeSweep(sent);
    writeMarker("scan", 600000, R"(,"hostPath":"C:\\x\\BT6SCAN.EXE")");
    writeFile(folder.getChildFile("marker-bad.json"), "not json", startOfTest);
    // A number longer than the JSON parser can add up in 64 bits.
    writeFile(folder.getChildFile("marker-long.json"), R"({"startMs":17974651797466219000,"beatMs":1})", startOfTest);
    clock.advanceMs(45000);
    sweepOnce(sweep);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(traces, juce::StringArray("D 0x0A42 2 0 6"));
    EXPECT_TRUE(folder.findChildFiles(juce::File::findFiles, false, "*").isEmpty());
}

TEST_F(Sweeps, AtMostThreeEventsASweep)
{
    std::vector<Submitted> sent;
    auto sweep = makeSweep(sent);
    for (const auto* id : {"a1", "a2", "a3", "a4", "a5"})
        writeMarker(id, 600000);
    clock.advanceMs(300000);
    sweepOnce(sweep);
    clock.advanceMs(90000);
    sweepOnce(sweep);
    EXPECT_EQ(sent.size(), 3u);
    EXPECT_EQ(traces.size(), 5);
    EXPECT_EQ(traces.indexOf("D 0x0A42 1 0 4"), 3);
    EXPECT_TRUE(folder.findChildFiles(juce::File::findFiles, false, "marker-*").isEmpty());
}

TEST_F(Sweeps, OldCompanionsAreRemoved)
{
    std::vector<Submitted> sent;
    auto sweep = makeSweep(sent);
    const auto old = startOfTest - 86400001;
    writeFile(folder.getChildFile("log-x.txt"), "x", old);
    writeFile(folder.getChildFile("log-.txt"), "x", old);
    writeFile(folder.getChildFile("log-young.txt"), "x", startOfTest);
    writeFile(folder.getChildFile("marker-gone.json.exit"), "", old);
    writeFile(folder.getChildFile("marker-z.json.claimed"), "", old);
    writeFile(folder.getChildFile("marker-z.json.claimed.lock"), "", startOfTest - 3600001);
    sweepOnce(sweep);
    juce::StringArray left;
    for (const auto& file : folder.findChildFiles(juce::File::findFiles, false))
        left.add(file.getFileName());
    EXPECT_EQ(left, juce::StringArray("log-young.txt"));
}

// The standalone program with its crash client reports through the client, and sends only what the client never
// saw: a dump of its database that was not uploaded, or the system's report of a death the database has no dump of.
TEST_F(Sweeps, AStandaloneSessionWithTheCrashClientReportsOnlyWhatTheClientDidNot)
{
    struct Case {
        const char* id;
        bool databaseDump, dumpUploaded, systemReport;
        std::vector<std::int64_t> sweepsAfterMs;
        const char* trace;
        const char* reportedRecord; ///< empty: nothing sent
    };
    const Case cases[] = {
        {"none", false, false, false, {300000, 90000}, "D 0x0A42 1 0 3", ""},
        {"database", true, false, false, {45000}, "D 0x0A42 0 5 0", "standalone-sdk-minidump"},
        {"report", false, false, true, {45000}, "D 0x0A42 0 3 0", "windows-error-report"},
        {"uploaded", true, true, true, {45000}, "D 0x0A42 0 0 3", ""},
        {"old-report", false, false, true, {169200000}, "D 0x0A42 0 0 3", ""},
    };
    const auto database = folder.getSiblingFile("SentryDB");
    const auto reports = home.getChildFile("data/Microsoft/Windows/WER/ReportArchive");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        database.deleteRecursively();
        reports.deleteRecursively();
        traces.clear();
        std::vector<Submitted> sent;
        auto sweep = makeSweep(sent);
        const auto now = clock.wallMillis();
        writeMarker(c.id, 600000, R"(,"hostPath":"/usr/bin/Brontal 6","format":"Standalone","crashSdk":true)");
        if (c.databaseDump) {
            const auto dump = test::makeMinidump({.timeStampSeconds = static_cast<std::uint32_t>(now / 1000),
                                                  .modules = {"/usr/bin/Brontal 6"},
                                                  .processId = 4242});
            test::writeFile(database.getChildFile("reports/died.dmp"), dump, now);
            test::writeFile(database.getChildFile("metadata"),
                            test::crashDatabaseMetadata({{"died.dmp", 2, c.dumpUploaded}}), now);
        }
        if (c.systemReport) {
            const auto report = reports.getChildFile("AppCrash_Brontal 6_abc_1");
            test::writeFile(report.getChildFile("Report.wer"), "AppPath=/usr/bin/Brontal 6\n", now);
            touchFile(report, now);
        }
        for (const auto step : c.sweepsAfterMs) {
            clock.advanceMs(step);
            sweepOnce(sweep);
        }
        EXPECT_EQ(traces, juce::StringArray(c.trace));
        ASSERT_EQ(sent.size(), juce::String(c.reportedRecord).isEmpty() ? 0u : 1u);
        if (!sent.empty()) {
            EXPECT_EQ(sent[0].event["tags"]["kind"].toString(), "standalone-crash");
            EXPECT_EQ(sent[0].event["tags"]["crash_record"].toString(), c.reportedRecord);
        }
        EXPECT_TRUE(folder.findChildFiles(juce::File::findFiles, false, "marker-*").isEmpty());
    }
}

} // namespace bt6::telem
