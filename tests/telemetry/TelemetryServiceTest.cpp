/*
 * Runs the telemetry service on real files under the user's home folder and, where a test needs
 * one, against a loopback server or a second copy of this test program. Session tests look at the
 * marker, log and companion files that a session leaves behind, while reporting tests follow an
 * error dialog into the queue or out to the posted envelope. The two TelemetryChild tests skip
 * themselves unless a parent test has set their environment variable; the parent starts this same
 * executable with a filter that names the one it wants.
 */
#include "telemetry/TelemetryService6.h"

#include "core/log/Log.h"
#include "support/ProgramRuns.h"
#include "telemetry/FileStamp.h"
#include "telemetry/TelemetryRig.h"
#include "telemetry/session/ExitMarkerGuard.h"
#include "telemetry/session/SessionFacts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

namespace bt6::telem {
namespace {

constexpr char childFolderVariable[] = "BT6_TELEMETRY_CHILD_FOLDER";
constexpr char exitFolderVariable[] = "BT6_TELEMETRY_EXIT_FOLDER";
constexpr char publicKey[] = "0123456789abcdef0123456789abcdef";

// Tests share this path, and some expect it not to exist yet, so they need a home folder that no
// earlier session has written to.
juce::File telemetryFolder()
{
    return juce::File::getSpecialLocation(juce::File::userHomeDirectory).getChildFile("data/Brontal 6/telemetry");
}

TelemetryConfig configFor(const juce::String& hostPath)
{
    return {.version = "6.0.13", .format = "VST3", .host = "Host", .hostPath = hostPath, .osName = "Linux",
            .processId = processIdentity().pid, .sourceCommit = "0123456789ab"};
}

// Polls for about 20 s. The predicate is called again after it first succeeds, so it must give the
// same answer twice.
template <typename Done>
bool eventually(Done done)
{
    for (int i = 0; i < 1000 && !done(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return done();
}

// Gives an empty File when there is no marker and also when there are several, so existsAsFile on
// the result means exactly one. The pattern ends in .json and so passes over the .exit companions.
juce::File onlyMarker(const juce::File& folder)
{
    const auto markers = folder.findChildFiles(juce::File::findFiles, false, "marker-*.json");
    return markers.size() == 1 ? markers[0] : juce::File();
}

} // namespace

TEST(TelemetryService, AStartedSessionKeepsItsFilesUntilItEndsCleanly)
{
    const auto folder = telemetryFolder();
    // Declared outside the block because the paths are checked again after the service has been
    // destroyed.
    juce::File marker, log;
    {
        TelemetryService6 service(TelemetryService6::Env{});
        service.start(configFor("/opt/host/Host"), folder);
        // A second start must change nothing: the marker read below still names the first host.
        service.start(configFor("/opt/other/Other"), folder);
        // The files do not have to be there when start returns, so the test polls for them.
        ASSERT_TRUE(eventually([&] { return onlyMarker(folder).existsAsFile(); }));
        marker = onlyMarker(folder);
        // The log shares the marker's stamp: marker-X.json goes with log-X.txt.
        log = folder.getChildFile(marker.getFileName().replace("marker-", "log-").replace(".json", ".txt"));
        EXPECT_TRUE(eventually([&] { return log.existsAsFile(); }));
        EXPECT_EQ(juce::JSON::parse(marker.loadFileAsString())["hostPath"].toString(), "/opt/host/Host");
        EXPECT_TRUE(folder.getChildFile("install-id").existsAsFile());
    }
    EXPECT_FALSE(marker.exists());
    EXPECT_FALSE(log.exists());
    EXPECT_TRUE(folder.findChildFiles(juce::File::findFiles, false, "*.exit").isEmpty());
}

TEST(TelemetryService, ExcludedHostsRunNothing)
{
    TelemetryService6 service(TelemetryService6::Env{});
    service.start(configFor("/usr/lib/brontal6/bt6scan"), telemetryFolder());
    EXPECT_FALSE(service.isRunning());
    // Not even the folder may be made for an excluded host.
    EXPECT_FALSE(telemetryFolder().exists());
}

TEST(TelemetryService, TeardownsAreCountedAcrossInstances)
{
    test::SteppedClock clock(1'797'466'219'000);
    TelemetryService6 service(TelemetryService6::Env{.clock = clock});
    service.configureForTest(configFor("/opt/host/Host"), telemetryFolder());
    service.startSession();
    // Writes the marker afresh on each call, so the value read back is the service's present state
    // and not an earlier one.
    const auto teardownOf = [&] {
        service.writeSessionMarker();
        return static_cast<juce::int64>(juce::JSON::parse(service.marker().markerFile().loadFileAsString())["teardownMs"]);
    };
    // Two teardowns begin 500 ms apart and one ends, which leaves a count of one. The marker must
    // still hold the time of the first, and returns to 0 when the second ends too.
    service.markTeardown(true);
    clock.advanceMs(500);
    service.markTeardown(true);
    service.markTeardown(false);
    EXPECT_EQ(teardownOf(), 1'797'466'219'000);
    service.markTeardown(false);
    EXPECT_EQ(teardownOf(), 0);
}

TEST(TelemetryService, QueuesEachErrorCodeOnceAndEightAtMost)
{
    TelemetryService6 service(TelemetryService6::Env{});
    // A text without an error number is turned down.
    EXPECT_FALSE(service.reportErrorDialog("Saved", "All is well.", {}));
    EXPECT_TRUE(service.reportErrorDialog("Cannot load that QUB", "The file is damaged. (Error 454)", {}));
    // The repeat is accepted as well but adds no record, so a true result does not mean that
    // something was queued.
    EXPECT_TRUE(service.reportErrorDialog("Cannot load that QUB", "Again. (Error 454)", {}));
    // 454 already holds one of the eight places, so codes 1 to 7 fill the rest and 8 and 9 are
    // dropped.
    for (int code = 1; code <= 9; ++code)
        service.reportErrorDialog("x", "error #" + juce::String(code), {});
    std::vector<int> codes;
    while (auto record = service.takeErrorDialog())
        codes.push_back(record->code);
    EXPECT_EQ(codes, (std::vector<int>{454, 1, 2, 3, 4, 5, 6, 7}));
}

TEST(TelemetryService, AnErrorNoticeReachesTheEndpointAsOneEnvelope)
{
    test::LoopbackIngest ingest;
    ASSERT_TRUE(ingest.isRunning());
    const auto account = juce::SystemStats::getLogonName();
    // Logged before the report is made, so that the line is in the log text that goes out as the
    // attachment.
    log::write("loaded /home/" + account + "/Sets/kit.qub");

    TelemetryService6 service(TelemetryService6::Env{
        .endpoint = {.projectId = "7", .publicKey = publicKey, .baseOverride = ingest.baseUrl()}});
    service.start(configFor("/home/" + account + "/bin/Host"), telemetryFolder());
    juce::StringPairArray details;
    details.set("file", "/home/" + account + "/Sets/kit.qub");
    ASSERT_TRUE(service.reportErrorDialog("Cannot load that QUB", "The file is damaged. (Error 454)", details));

    const auto posts = ingest.waitForPosts(1);
    ASSERT_EQ(posts.size(), 1);
    const auto& post = posts[0];
    ASSERT_FALSE(post.hasProperty("error")) << post["error"].toString();
    EXPECT_EQ(post["path"].toString(), "/api/7/envelope/");
    EXPECT_EQ(post["event"]["tags"]["kind"].toString(), "error-dialog");
    EXPECT_EQ(post["event"]["tags"]["error_code"].toString(), "454");
    // The report was given a full path; the tag may carry the file name alone.
    EXPECT_EQ(post["event"]["tags"]["file"].toString(), "kit.qub");
    ASSERT_EQ(post["attachments"].size(), 1);
    EXPECT_EQ(post["attachments"][0]["filename"].toString(), "brontal6_log.txt");
    EXPECT_TRUE(post["attachments"][0]["text"].toString().contains("loaded /home/USER/Sets/kit.qub"));
    EXPECT_TRUE(ingest.headers(0).contains("sentry_key=" + juce::String(publicKey)));

    // The parsed fields checked above are only part of the envelope, so the raw bytes are searched
    // for the account name as a path segment. Names of one or two characters are left out of this
    // check.
    const auto body = ingest.body(0);
    const std::string bytes(static_cast<const char*>(body.getData()), body.getSize());
    if (account.length() >= 3) {
        EXPECT_EQ(bytes.find("/" + account.toStdString() + "/"), std::string::npos);
    }
}

TEST(TelemetryService, WithoutAnAddressNothingIsQueued)
{
    std::vector<juce::String> lines;
    TelemetryService6 service(TelemetryService6::Env{.log = [&](const juce::String& line) { lines.push_back(line); }});
    service.configureForTest(configFor("/opt/host/Host"), telemetryFolder());
    service.startSession();
    // Handing the record straight to the submitting step lets the trace line and the absent outbox
    // be checked at once, without polling.
    service.submitErrorDialogEvent({454, "Cannot load that QUB", "(Error 454)", juce::StringPairArray(true)});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].startsWith("D 0x0A40 0 3 ")) << lines[0];
    EXPECT_FALSE(telemetryFolder().getChildFile("outbox").exists());
}

TEST(TelemetryService, EndingCancelsAnUploadThatHangs)
{
    juce::StreamingSocket listener;
    // Port 0 lets the system choose a free port, which getBoundPort then gives to the endpoint.
    ASSERT_TRUE(listener.createListener(0, "127.0.0.1"));
    std::unique_ptr<juce::StreamingSocket> accepted;
    std::thread acceptor([&] { accepted.reset(listener.waitForNextConnection()); });
    {
        TelemetryService6 service(TelemetryService6::Env{
            .endpoint = {.projectId = "7", .publicKey = publicKey,
                         .baseOverride = "http://127.0.0.1:" + juce::String(listener.getBoundPort())}});
        service.start(configFor("/opt/host/Host"), telemetryFolder());
        service.reportErrorDialog("Export failed", "(Error 455)", {});
        // Returns once the upload has connected. Without this wait the service could be destroyed
        // before any upload had begun, and the test would prove nothing.
        acceptor.join();
        ASSERT_NE(accepted, nullptr);
        // The server never answers: the destructor must cut the upload short rather than wait for it.
    }
    // Getting here is the result: the destructor has returned although no answer came.
    SUCCEED();
}

/// Runs only as the child of `AKilledSessionIsReportedOnceByTwoSweepers`: a session that beats until it is killed.
TEST(TelemetryChild, BeatsUntilKilled)
{
    const char* folder = std::getenv(childFolderVariable);
    if (folder == nullptr)
        GTEST_SKIP() << "run by another test";
    // At a hundred times real speed, the 60 s of beats that the parent waits for take about 0.6 s.
    static test::FastClock clock;
    // Never deleted, so no clean ending can remove the marker before the kill.
    auto* service = new TelemetryService6(TelemetryService6::Env{.clock = clock});
    service->start(configFor("/opt/host/Host"), juce::File(folder));
    for (;;)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

/// Runs only as the child of `AHostThatExitsWithTheServiceAliveLeavesTheCompanion`.
TEST(TelemetryChild, ExitsWithTheServiceAlive)
{
    const char* folder = std::getenv(exitFolderVariable);
    if (folder == nullptr)
        GTEST_SKIP() << "run by another test";
    // Left undeleted so that its destructor does not end the session. std::exit still runs exit
    // handlers and static destructors, which a kill would not.
    auto* service = new TelemetryService6(TelemetryService6::Env{});
    service->start(configFor("/opt/host/Host"), juce::File(folder));
    // Exiting earlier could leave no marker for the parent to find.
    eventually([&] { return onlyMarker(juce::File(folder)).existsAsFile(); });
    std::exit(0);
}

TEST(TelemetryService, AHostThatExitsWithTheServiceAliveLeavesTheCompanion)
{
    const auto folder = telemetryFolder();
    // The child inherits the variable, so it has to be set before the launch. It is removed
    // afterwards so that the child test skips itself when this process runs it.
    setenv(exitFolderVariable, folder.getFullPathName().toRawUTF8(), 1);
    const auto child = platform::runProgramForOutput(
        juce::File::getSpecialLocation(juce::File::currentExecutableFile).getFullPathName().toStdString(),
        {"--gtest_filter=TelemetryChild.ExitsWithTheServiceAlive"}, 60000, nullptr,
        platform::CollectedStreams::OutputAndErrors);
    unsetenv(exitFolderVariable);
    EXPECT_TRUE(test::exitedCleanly(child));
    const auto marker = onlyMarker(folder);
    ASSERT_TRUE(marker.existsAsFile());
    // The companion's name is the marker's full name with .exit added, and both files stay.
    EXPECT_TRUE(folder.getChildFile(marker.getFileName() + ".exit").existsAsFile());
}

TEST(TelemetryService, AKilledSessionIsReportedOnceByTwoSweepers)
{
    const auto folder = telemetryFolder();
    folder.createDirectory();
    setenv(childFolderVariable, folder.getFullPathName().toRawUTF8(), 1);
    juce::ChildProcess child;
    ASSERT_TRUE(child.start(juce::StringArray{juce::File::getSpecialLocation(juce::File::currentExecutableFile)
                                                  .getFullPathName(),
                                              "--gtest_filter=TelemetryChild.BeatsUntilKilled"},
                            0));
    unsetenv(childFolderVariable);

    juce::var marker;
    // Waits for a beat at least 60 000 ms after the start, as told by the child's fast clock. An
    // unreadable or missing marker gives 0 - 0 and the polling goes on.
    ASSERT_TRUE(eventually([&] {
        marker = juce::JSON::parse(onlyMarker(folder).loadFileAsString());
        return static_cast<juce::int64>(marker["beatMs"]) - static_cast<juce::int64>(marker["startMs"]) >= 60000;
    }));
    ASSERT_TRUE(child.kill());
    child.waitForProcessToFinish(10000);
    // Read again after the child has gone, since it may have beaten once more between the last
    // poll and the kill.
    marker = juce::JSON::parse(onlyMarker(folder).loadFileAsString());

    // The sweepers' time starts at the dead session's last beat, so the steps below are exact ages
    // of that beat: 300 s, then 390 s.
    test::SteppedClock clock(static_cast<juce::int64>(marker["beatMs"]));
    std::vector<juce::var> events;
    juce::StringArray traces;
    // Both sweepers add to the same events and traces, so the totals below cover the two together.
    const auto sweeper = [&] {
        return DeadSessionSweep({clock, {},
                                 [&](const auto&, const auto& event, const auto&, int) {
                                     events.push_back(event);
                                     // Tells the sweep that the event was accepted.
                                     return true;
                                 },
                                 {}, [&](const juce::String& line) { traces.add(line); }});
    };
    auto first = sweeper(), second = sweeper();
    const DeadSessionSweep::Session own{folder, folder.getChildFile("marker-self.json"), {}, "Linux", "install"};
    const ScheduleLimits limits;
    // Each round lets both sweepers look at the same folder at the same moment. The checks come
    // after all four sweeps, so they fix the total of one report and not which sweep makes it.
    clock.advanceMs(300000);
    first.sweepDeadSessions(own, limits);
    second.sweepDeadSessions(own, limits);
    clock.advanceMs(90000);
    first.sweepDeadSessions(own, limits);
    second.sweepDeadSessions(own, limits);

    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["tags"]["kind"].toString(), "unclean-exit");
    EXPECT_EQ(traces, juce::StringArray("D 0x0A42 1 0 0"));
    // The wider pattern covers companions and any other file whose name begins like a marker.
    EXPECT_TRUE(folder.findChildFiles(juce::File::findFiles, false, "marker-*").isEmpty());
}

} // namespace bt6::telem
