/*
 * Tests the files a running session leaves for the next start: a JSON marker, a filtered log and,
 * when the process exits with the session open, a companion to the marker. startSession picks the
 * session id and writes the files, and later beats rewrite the marker. An exit guard ends those
 * beats. The other tests cover the rules for ids, commits and excluded hosts, and how a log's tail
 * is judged against the last beat in the marker.
 */
#include "telemetry/session/SessionMarker.h"

#include "core/log/Log.h"
#include "support/ManualClock.h"
#include "telemetry/outbox/Outbox.h"
#include "telemetry/session/ExitMarkerGuard.h"
#include "telemetry/session/SessionFacts.h"
#include "telemetry/session/SessionLog.h"

#include <gtest/gtest.h>

namespace bt6::telem {
namespace {

juce::File scratchFolder()
{
    return juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("telemetry");
}

juce::StringArray memberNames(const juce::var& object)
{
    juce::StringArray names;
    for (const auto& property : object.getDynamicObject()->getProperties())
        names.add(property.name.toString());
    return names;
}

class SessionFiles : public testing::Test {
protected:
    // The guard is shared by the whole process, so it is cleared after each test. Otherwise it
    // could still refer to this test's marker when the process exits. The body runs before the
    // members, the marker among them, are destroyed.
    ~SessionFiles() override { exitMarkerGuard().clearExitMarker(); }

    test::ManualClock clock;
    SessionMarker marker{clock};
    const juce::File folder = scratchFolder();
    TelemetryConfig config{.version = "6.0.13", .format = "VST3", .host = "Host", .hostPath = "/opt/host/host",
                           .processId = 42, .launchMs = 0, .sourceCommit = "0123456789abcdef", .sessionId = "0a1b-2c"};
};

} // namespace

TEST_F(SessionFiles, AStartWritesTheMarkerAndTheFilteredLog)
{
    // Both lines are logged before the session starts, yet the first must reach the session's log.
    log::write("kept line /home/jo/set.qub");
    log::write("W 0x0A00 record dump");
    marker.startSession(folder, config, {});

    EXPECT_EQ(marker.markerFile().getFileName(), "marker-0a1b-2c.json");
    EXPECT_EQ(marker.installId().length(), 32);
    EXPECT_EQ(folder.getChildFile("install-id").loadFileAsString(), marker.installId());
    const auto text = marker.markerFile().loadFileAsString();
    // The marker is a single line that ends with its closing brace, so a file cut short can be
    // told from a complete one.
    EXPECT_TRUE(text.endsWith("}") && !text.containsAnyOf("\r\n")) << text;
    const auto written = juce::JSON::parse(text);
    // The order of the members is part of the check. No pulse was passed in, so none of its
    // members appear.
    EXPECT_EQ(memberNames(written).joinIntoString(","),
              "hostPath,host,format,version,releasePrefix,startMs,beatMs,logFile,crashSdk,sourceCommit,pid");
    EXPECT_EQ(written["sourceCommit"].toString(), "0123456789ab");
    EXPECT_EQ(static_cast<juce::int64>(written["startMs"]), clock.wallMillis());

    const auto log = marker.logFile().loadFileAsString();
    EXPECT_TRUE(log.isNotEmpty()) << log;
    EXPECT_TRUE(log.contains("kept line /home/USER/set.qub\r\n"));
    EXPECT_FALSE(log.contains("record dump"));
}

TEST_F(SessionFiles, MembersComeAndGoWithThePulse)
{
    // Capitals make the id invalid, so the marker is named after a different one.
    config.sessionId = "0A1B";
    marker.startSession(folder, config, {});
    EXPECT_NE(marker.markerFile().getFileName(), "marker-0A1B.json");

    // With the ping installed a stall of 0 is still written, while a main-thread time that was not
    // set is left out.
    const auto pinged = marker.markerObject(config, {.pingInstalled = true, .stallMs = 0}, 5);
    EXPECT_TRUE(pinged.hasProperty("mainThreadStallMs"));
    EXPECT_FALSE(pinged.hasProperty("mainThreadMs"));
    const auto tearingDown = marker.markerObject(config, {.pingInstalled = true, .mainThreadMs = 7, .teardownMs = 9}, 5);
    EXPECT_EQ(static_cast<juce::int64>(tearingDown["mainThreadMs"]), 7);
    EXPECT_EQ(static_cast<juce::int64>(tearingDown["teardownMs"]), 9);
    EXPECT_FALSE(marker.markerObject(config, {}, 5).hasProperty("teardownMs"));
}

TEST_F(SessionFiles, AnExitWithTheSessionOpenLeavesTheCompanionAndStopsTheBeats)
{
    // A guard of its own lets the test simulate an exit without touching the shared one. It is
    // declared before the marker so that it is destroyed after it.
    ExitMarkerGuard guard;
    SessionMarker exiting(clock, guard);
    exiting.startSession(folder, config, {});
    const auto before = exiting.markerFile().loadFileAsString();
    guard.processExiting();
    EXPECT_TRUE(folder.getChildFile(exiting.markerFile().getFileName() + ".exit").existsAsFile());

    // Moving the clock makes a difference visible: a marker written now would carry a later beat
    // time, so equal text means that nothing was written.
    clock.advanceMs(30000);
    exiting.writeSessionMarker(config, {});
    EXPECT_EQ(exiting.markerFile().loadFileAsString(), before);
}

TEST(SessionIds, FollowTheRule)
{
    for (const char* valid : {"0a1b2c3d-4e5f", "0123456789abcdef0123456789abcdef"})
        EXPECT_TRUE(isValidSessionId(valid)) << valid;
    // Refused are an empty id, capital letters and 33 characters, one more than the longest valid
    // id above.
    for (const char* invalid : {"", "0A1B", "0123456789abcdef0123456789abcdef0"})
        EXPECT_FALSE(isValidSessionId(invalid)) << invalid;
    EXPECT_TRUE(isValidSessionId(makeSessionId(1'797'466'219'000)));
}

TEST(SessionIds, SourceCommitsAndReleases)
{
    EXPECT_EQ(normalizeSourceCommit("0123456789ab"), "0123456789ab");
    EXPECT_EQ(normalizeSourceCommit("0123456789AB"), "unknown");
    // A commit of up to 40 digits is cut to 12 and keeps its suffix. Capitals, 41 digits or only
    // three digits give "unknown".
    EXPECT_EQ(normalizeSourceCommit(std::string(40, 'a') + "-dirty"), std::string(12, 'a') + "-dirty");
    EXPECT_EQ(normalizeSourceCommit(std::string(41, 'a')), "unknown");
    EXPECT_EQ(normalizeSourceCommit("abc"), "unknown");
    EXPECT_EQ(normalizeSourceCommit(""), "unknown");
    // Only the file name counts, in any case and with or without the .exe ending.
    EXPECT_TRUE(isExcludedHost("C:\\x\\BT6SCAN.EXE"));
    EXPECT_TRUE(isExcludedHost("/opt/ARAProbe64"));
    EXPECT_FALSE(isExcludedHost("/opt/bt.exe"));
}

TEST(SessionLogs, FilterDropsRecordDumpsOnly)
{
    // A text with nothing to drop comes back unchanged, line ends included.
    EXPECT_EQ(filterLogText("a\r\nb"), "a\r\nb");
    // A record dump is a capital letter and a hex code, at the start of a line or right after the
    // time and two spaces. The third line has an x in between and the fourth a small letter, so
    // both stay, now joined by a plain newline.
    EXPECT_EQ(filterLogText("t  L 0x01\r\nW 0x02\r\nt  x L 0x03\r\nt  l 0x04"), "t  x L 0x03\nt  l 0x04");
}

TEST(SessionLogs, TailFactsTellMissingEmptyStaleAndPresent)
{
    const auto folder = scratchFolder();
    folder.createDirectory();
    const auto log = folder.getChildFile("log-a.txt");
    const std::int64_t beat = 1'797'466'219'000;
    const auto facts = [&](std::int64_t writtenMs, const juce::String& text) {
        log.replaceWithText(text);
        // The time is set after the write, which would otherwise leave the current time on the
        // file.
        touchFile(log, writtenMs);
        return readLogTailFacts(juce::JSON::parse("{\"beatMs\":" + juce::String(beat) + "}"), log);
    };
    EXPECT_EQ(readLogTailFacts({}, juce::File()).state, LogTailFacts::Missing);
    // A folder in place of the log counts as missing, just like no file.
    EXPECT_EQ(readLogTailFacts({}, folder).state, LogTailFacts::Missing);
    EXPECT_EQ(facts(beat, " \r\n ").state, LogTailFacts::Empty);
    // A log written exactly 60 seconds before the last beat is still current; one millisecond more
    // makes it stale.
    EXPECT_EQ(facts(beat - 60000, "x").state, LogTailFacts::Present);
    const auto stale = facts(beat - 60001, "xy");
    EXPECT_EQ(stale.state, LogTailFacts::Stale);
    EXPECT_EQ(stale.bytes, 2);
    EXPECT_EQ(stale.ageMs, 60001);
    // Without a beat in the marker there is nothing to measure from, so the age is 0.
    EXPECT_EQ(readLogTailFacts(juce::JSON::parse("{}"), log).ageMs, 0);
}

} // namespace bt6::telem
