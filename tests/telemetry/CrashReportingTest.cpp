#include "telemetry/crash/CrashReporting.h"

#include "core/log/Log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

namespace bt6::telem {
namespace {

struct ClientCalls {
    std::vector<CrashClient::Options> inits;
    juce::StringPairArray tags;
    juce::String transaction, user;
    juce::StringArray breadcrumbs;
    int closes = 0;
};

class RecordingClient final : public CrashClient {
public:
    explicit RecordingClient(ClientCalls& record) : calls(record) {}

    bool init(const Options& options) override
    {
        calls.inits.push_back(options);
        return true;
    }
    void close() override { ++calls.closes; }
    void setTransaction(const juce::String& name) override { calls.transaction = name; }
    void setTag(const juce::String& key, const juce::String& value) override { calls.tags.set(key, value); }
    void setUser(const juce::String& id) override { calls.user = id; }
    void addBreadcrumb(const juce::String& type, const juce::String& message, const juce::String&) override
    {
        calls.breadcrumbs.add(type + ": " + message);
    }

private:
    ClientCalls& calls;
};

class CrashReports : public testing::Test {
protected:
    CrashReports()
    {
        handler.replaceWithText("#!/bin/sh\n");
        logFile.replaceWithText("session log");
        useCrashClientForTest(std::make_unique<RecordingClient>(calls), "https://key@ingest.example/7");
    }
    ~CrashReports() override
    {
        stopCrashReporting();
        log::setLineObserver({});
        useCrashClientForTest(makeBuiltInCrashClient(), {});
    }

    CrashReportSettings settings() const
    {
        return {"6.0.13", folder.getChildFile("SentryDB").getFullPathName(), handler.getFullPathName(), false,
                "0123456789abcdef0123456789abcdef", logFile.getFullPathName(), "0123456789abcdef"};
    }

    void watchLog()
    {
        log::setLineObserver([this](std::string_view line) {
            lines.add(juce::String::fromUTF8(line.data(), static_cast<int>(line.size())));
        });
    }

    const juce::File folder = juce::File::getSpecialLocation(juce::File::tempDirectory);
    const juce::File handler = folder.getChildFile("crashpad_handler");
    const juce::File logFile = folder.getChildFile("log-1.txt");
    ClientCalls calls;
    juce::StringArray lines;
};

} // namespace

TEST_F(CrashReports, StartOnlyWithTheHandlerProgram)
{
    watchLog();
    auto missing = settings();
    missing.handlerPath = folder.getChildFile("nowhere").getFullPathName();
    EXPECT_FALSE(startCrashReporting(missing));
    EXPECT_FALSE(crashReportingActive());
    EXPECT_TRUE(calls.inits.empty());
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains("D 0x0A02 | " + missing.handlerPath)) << lines[0];
}

TEST_F(CrashReports, AnIncompleteAddressStartsNoClient)
{
    useCrashClientForTest(std::make_unique<RecordingClient>(calls), {});
    EXPECT_FALSE(startCrashReporting(settings()));
    EXPECT_TRUE(calls.inits.empty());
    EXPECT_FALSE(crashReportingActive());
}

TEST_F(CrashReports, ARunningClientGetsItsOptionsTagsAndBreadcrumbs)
{
    ASSERT_TRUE(startCrashReporting(settings()));
    ASSERT_EQ(calls.inits.size(), 1u);
    const auto& options = calls.inits[0];
    EXPECT_EQ(options.dsn, "https://key@ingest.example/7");
    EXPECT_EQ(options.release, "brontal6@6.0.13");
    EXPECT_EQ(options.environment, "production");
    EXPECT_EQ(options.maxBreadcrumbs, 200);
    EXPECT_EQ(options.attachment, logFile.getFullPathName());
    EXPECT_TRUE(folder.getChildFile("SentryDB").isDirectory());
    EXPECT_EQ(calls.transaction, "init");
    EXPECT_EQ(calls.tags["source_commit"], "0123456789ab");
    EXPECT_EQ(calls.user, "0123456789abcdef0123456789abcdef");

    log::write("opened /home/lee/kit.qub");
    log::write("W 0x0A00 a record dump");
    ASSERT_EQ(calls.breadcrumbs.size(), 2);
    EXPECT_TRUE(calls.breadcrumbs[0].contains("D 0x0A04 0 | brontal6@6.0.13 ; ")) << calls.breadcrumbs[0];
    EXPECT_TRUE(calls.breadcrumbs[1].startsWith("default: ")) << calls.breadcrumbs[1];
    EXPECT_TRUE(calls.breadcrumbs[1].endsWith("  opened /home/USER/kit.qub")) << calls.breadcrumbs[1];

    setCrashReportTag("mode", "kit");
    EXPECT_EQ(calls.tags["mode"], "kit");
    stopCrashReporting();
    EXPECT_EQ(calls.closes, 1);
    setCrashReportTag("mode", "live");
    log::write("after the stop");
    EXPECT_EQ(calls.tags["mode"], "kit");
    EXPECT_EQ(calls.breadcrumbs.size(), 2);
}

TEST_F(CrashReports, TheTestCrashEndsTheProgram)
{
    testing::GTEST_FLAG(death_test_style) = "threadsafe";
    EXPECT_DEATH(
        {
            setenv("BT6_SENTRY_TEST_CRASH", "", 1);
            startCrashReporting(settings());
            if (calls.tags.containsKey("test_kind") && calls.tags["test_kind"].isEmpty())
                std::this_thread::sleep_for(std::chrono::seconds(10));
            std::exit(0);
        },
        "");
}

} // namespace bt6::telem
