#include "telemetry/events/EventRecord.h"

#include "telemetry/envelope/Envelope.h"
#include "telemetry/session/SessionFacts.h"

#include <gtest/gtest.h>

namespace bt6::telem {
namespace {

juce::var marker(const juce::String& json)
{
    return juce::JSON::parse(json);
}

juce::String json(const juce::var& value)
{
    return singleLineJson(value);
}

juce::StringArray memberNames(const juce::var& object)
{
    juce::StringArray names;
    for (const auto& property : object.getDynamicObject()->getProperties())
        names.add(property.name.toString());
    return names;
}

const juce::var pluginMarker = marker(R"({"hostPath":"C:\\Users\\gus\\Host 12\\Host.exe","host":"Host","format":"VST3",
    "version":"6.0.13","releasePrefix":"other@","startMs":1000,"beatMs":2999,"crashSdk":false,
    "sourceCommit":"0123456789abcdef0123","mainThreadStallMs":10000,"teardownMs":1})");

} // namespace

TEST(Events, ReleaseAndStandaloneFromTheMarker)
{
    EXPECT_EQ(releaseFromMarker(pluginMarker), "brontal6@6.0.13");
    EXPECT_EQ(releaseFromMarker(marker("[]")), "brontal6@");
    EXPECT_FALSE(isStandaloneMarker(marker(R"({"format":"standalone"})")));
    EXPECT_TRUE(isStandaloneMarker(marker(R"({"format":"Standalone"})")));
    EXPECT_NE(newEventId(), newEventId());
}

TEST(Events, AnUncleanExitCarriesTheSessionFacts)
{
    auto event = buildUncleanExitEvent(pluginMarker, "id", "ts", "Linux", "install");
    EXPECT_EQ(memberNames(event).joinIntoString(","),
              "event_id,timestamp,platform,level,release,environment,message,tags,user,extra,fingerprint");
    EXPECT_EQ(event["message"].toString(),
              "host ended without a clean shutdown while Brontal 6 was loaded: Host (no crash record found)");
    EXPECT_EQ(json(event["tags"]),
              R"({"kind": "unclean-exit", "during_teardown": "yes", "host": "Host", "plugin_format": "VST3", )"
              R"("crash_record": "none", "os": "Linux", "main_thread_stalled_s": "10", )"
              R"("telemetry_outlived_main_thread": "yes", "host_exe": "Host.exe"})");
    EXPECT_EQ(event["extra"]["session_seconds"].toString(), "1");
    EXPECT_EQ(event["extra"]["crash_record"].toString(), "none");
    EXPECT_FALSE(event["extra"].hasProperty("crash_record_match"));
    EXPECT_EQ(json(event["fingerprint"]), R"(["unclean-exit", "Host"])");

    addSourceCommitTag(event, markerSourceCommit(pluginMarker));
    addLogTail(event, {LogTailFacts::Stale, 5000, 125999});
    EXPECT_EQ(event["tags"]["source_commit"].toString(), "0123456789ab");
    EXPECT_EQ(event["tags"]["log_tail"].toString(), "stale");
    EXPECT_EQ(event["extra"]["log_tail_age_seconds"].toString(), "125");
}

TEST(Events, MainThreadTagsFollowTheStall)
{
    struct Case {
        const char* member;
        const char* stalled;
        const char* outlived;
    } const cases[] = {{"", nullptr, "unknown"},
                       {R"("mainThreadStallMs":null)", nullptr, "unknown"},
                       {R"("mainThreadStallMs":9999)", "9", "no"},
                       {R"("mainThreadStallMs":-2500)", "-2", "no"},
                       {R"("mainThreadStallMs":10000)", "10", "yes"}};
    for (const auto& [member, stalled, outlived] : cases) {
        juce::DynamicObject tags;
        addMainThreadTags(tags, marker("{" + juce::String(member) + "}"));
        EXPECT_EQ(tags.getProperty("telemetry_outlived_main_thread").toString(), outlived) << member;
        EXPECT_EQ(tags.hasProperty("main_thread_stalled_s"), stalled != nullptr) << member;
        if (stalled != nullptr) {
            EXPECT_EQ(tags.getProperty("main_thread_stalled_s").toString(), stalled) << member;
        }
    }
}

TEST(Events, ACrashOfAPluginSessionSaysWhetherTheReportNamesTheProduct)
{
    FoundRecord record;
    record.kind = WindowsErrorReport;
    record.file = "Report.wer";
    record.text = "loaded brontal6.vst3";
    record.timeMs = 2500;
    record.match = PidMatch;
    record.blame = {"mod", "", "Plug", "1.2"};
    auto event = addCrashRecordDetails(pluginMarker, record, "id", "ts", "Linux", "install");
    EXPECT_EQ(event["message"].toString(),
              "host crashed while Brontal 6 was loaded: Host (Brontal 6 present in OS crash report)");
    EXPECT_EQ(event["platform"].toString(), "c");
    EXPECT_EQ(json(event["fingerprint"]), R"(["host-crash", "Host", "with-brontal"])");
    EXPECT_EQ(memberNames(event["tags"]).joinIntoString(","),
              "kind,host,plugin_format,brontal_in_report,os,crash_record,main_thread_stalled_s,"
              "telemetry_outlived_main_thread,host_blamed_module,host_blamed_plugin,host_blamed_plugin_version,host_exe");
    EXPECT_EQ(event["extra"]["crash_record_match"].toString(), "pid");
    EXPECT_EQ(event["extra"]["crash_record_file"].toString(), "Report.wer");

    record.text = "nothing here";
    record.minidump = "MDMP";
    event = addCrashRecordDetails(pluginMarker, record, "id", "ts", "Linux", "install");
    EXPECT_EQ(event["tags"]["brontal_in_report"].toString(), "no");
    EXPECT_EQ(event["platform"].toString(), "native");
    EXPECT_FALSE(event.hasProperty("fingerprint"));
}

TEST(Events, AStandaloneCrashHasItsOwnMessageAndKind)
{
    FoundRecord record;
    record.kind = HostMinidump;
    record.minidump = "MDMP";
    const auto event = addCrashRecordDetails(marker(R"j({"format":"Standalone","host":"Brontal 6 (standalone)"})j"),
                                             record, "id", "ts", "Linux", "install");
    EXPECT_EQ(event["message"].toString(), "the Brontal 6 standalone app crashed");
    EXPECT_EQ(event["tags"]["kind"].toString(), "standalone-crash");
    EXPECT_FALSE(event["tags"].hasProperty("brontal_in_report"));
    EXPECT_FALSE(event.hasProperty("fingerprint"));
}

TEST(Events, AnErrorNoticeKeepsItsLinesAndCleansItsTags)
{
    ErrorDialogRecord record{412, "Could not load", "Line one\nfrom /home/hal/set.qub", juce::StringPairArray(true)};
    record.tags.set("kind", "ignored");
    record.tags.set("file", "/home/hal/sets/kit.qub");
    record.tags.set("note", "  spaced\n");
    const TelemetryConfig config{.version = "6.0.13", .format = "VST3", .host = "Host", .osName = "Linux"};
    const auto event = buildErrorDialogEvent(record, "id", "ts", config, "install");
    EXPECT_EQ(event["message"].toString(), "error dialog (error 412): Could not load - Line one\nfrom /home/USER/set.qub");
    EXPECT_EQ(event["release"].toString(), "brontal6@6.0.13");
    EXPECT_EQ(json(event["tags"]), R"({"kind": "error-dialog", "error_code": "412", "host": "Host", )"
                                   R"("plugin_format": "VST3", "os": "Linux", "file": "kit.qub", "note": "spaced"})");
    EXPECT_EQ(json(event["fingerprint"]), R"(["error-code-412"])");
    EXPECT_EQ(json(event["user"]), R"({"id": "install"})");
}

TEST(Events, HostExeTagIsTheFileName)
{
    EXPECT_EQ(hostExeName("C:\\Program Files\\Host\\"), "");
    EXPECT_EQ(hostExeName("host"), "host");
    EXPECT_EQ(hostExeName("/home/ida/bin/host"), "host");
}

} // namespace bt6::telem
