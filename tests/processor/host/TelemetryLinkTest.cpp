/*
 * Follows a telemetry session through the marker file that it keeps in the telemetry folder.
 * Instances built by instance() join the process's service, so the tests create and destroy them
 * and watch the markers appear, change and go. Markers are written in the background and have to
 * be waited for, whereas their removal is checked right after the last instance is destroyed.
 */
#include "core/Paths.h"
#include "core/log/Log.h"
#include "processor/Brontal6AudioProcessor.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <thread>

namespace bt6::test {
namespace {

juce::File telemetryFolder()
{
    return paths::appDataFolder().getChildFile("telemetry");
}

juce::Array<juce::File> markers()
{
    return telemetryFolder().findChildFiles(juce::File::findFiles, false, "marker-*.json");
}

std::unique_ptr<Brontal6AudioProcessor> instance(juce::AudioProcessor::WrapperType wrapper)
{
    // JUCE's processor constructor picks up this type, which is kept per thread. It is put back
    // afterwards, so that a processor built later on the same thread does not inherit it.
    juce::AudioProcessor::setTypeOfNextNewPlugin(wrapper);
    auto processor = std::make_unique<Brontal6AudioProcessor>(Extensions{.telemetry = telem::acquireTelemetryService()});
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);
    return processor;
}

// Polls for up to 500 times 20 ms, ten seconds, without running the message loop, then asks once
// more for the result.
template <typename Done>
bool eventually(Done done)
{
    for (int i = 0; i < 500 && !done(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return done();
}

} // namespace

TEST(TelemetryLink, InstancesShareOneSessionThatEndsWithTheLast)
{
    auto first = instance(juce::AudioProcessor::wrapperType_VST3);
    auto second = instance(juce::AudioProcessor::wrapperType_AAX);
    ASSERT_TRUE(eventually([] { return markers().size() == 1; }));
    const auto marker = markers()[0];
    // The session takes its format from the instance that opened it: the AAX one that joined later
    // does not change it.
    EXPECT_EQ(juce::JSON::parse(marker.loadFileAsString())["format"].toString(), "VST3");

    first.reset();
    ASSERT_TRUE(marker.existsAsFile());
    second.reset();
    EXPECT_FALSE(marker.exists());

    auto third = instance(juce::AudioProcessor::wrapperType_VST3);
    ASSERT_TRUE(eventually([] { return markers().size() == 1; }));
    // A session opened after the last one ended gets a marker of its own name, not the old file
    // again.
    EXPECT_NE(markers()[0], marker);
}

TEST(TelemetryLink, InstancesComeAndGoOnManyThreadsWhileTheServiceRuns)
{
    // Keeps the session open throughout, so the nine short-lived instances on three threads join
    // and leave it without ending it.
    auto resident = instance(juce::AudioProcessor::wrapperType_VST3);
    std::vector<std::thread> hosts;
    for (int thread = 0; thread < 3; ++thread)
        hosts.emplace_back([] {
            for (int round = 0; round < 3; ++round)
                instance(juce::AudioProcessor::wrapperType_VST3).reset();
        });
    for (auto& host : hosts)
        host.join();
    ASSERT_TRUE(eventually([] { return markers().size() == 1; }));
    resident.reset();
    EXPECT_TRUE(markers().isEmpty());
}

TEST(TelemetryLink, TheMarkerShowsWhenTheMessageThreadLastAnswered)
{
    auto processor = instance(juce::AudioProcessor::wrapperType_VST3);
    const auto answered = [] {
        const auto found = markers();
        // Reading zero or a missing entry both count as no answer yet, as does any number of
        // markers but one.
        return found.size() == 1
               && static_cast<juce::int64>(juce::JSON::parse(found[0].loadFileAsString())["mainThreadMs"]) > 0;
    };
    // The first heartbeat goes out before any answer. A new line in the log brings the next one forward.
    ASSERT_TRUE(test::pumpUntil([] { return telem::mainThreadPing().answers > 0; }));
    log::write("the message thread has answered");
    EXPECT_TRUE(test::pumpUntil(answered));
    EXPECT_EQ(juce::JSON::parse(markers()[0].loadFileAsString())["mainThreadStallMs"].toString(), "0");
}

TEST(TelemetryLink, TestInstancesGoWithout)
{
    // Built without a telemetry extension, so not even the folder may be created.
    const auto processor = std::make_unique<Brontal6AudioProcessor>();
    EXPECT_FALSE(telemetryFolder().exists());
}

} // namespace bt6::test
