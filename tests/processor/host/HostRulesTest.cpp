/*
 * Pins the rules by which the plug-in fits itself to its host and machine: shared services, output
 * buses, REAPER's render-ahead, the window's size and the shutdown of its thread pool. The rules
 * for hosts, buses and the window are checked by passing plain values to a function and comparing
 * the answer. The tests of shared services and of the pool depend on lifetimes and thread order
 * instead, and the REAPER test on files written one after the other.
 */
#include "core/threads/LazyThreadPool.h"
#include "platform/UserFolders.h"
#include "processor/Brontal6AudioProcessor.h"
#include "processor/host/BusLayout.h"
#include "processor/host/HostFacts.h"
#include "processor/host/ReaperSettings.h"
#include "processor/host/StageWindow.h"
#include "support/PrivateHome.h"

#include <gtest/gtest.h>

namespace bt6::test {

using Processor = juce::AudioProcessor;

TEST(SharedServices, AreOnePerProcessAndGoWithTheLastInstanceThatHoldsThem)
{
    auto first = std::make_unique<Brontal6AudioProcessor>(), second = std::make_unique<Brontal6AudioProcessor>();
    EXPECT_EQ(first->libraryHub(), second->libraryHub());
    EXPECT_EQ(first->context().eventBus, second->context().eventBus);
    EXPECT_EQ(&first->importRunner(), &second->importRunner());

    // Weak pointers, so that the test does not itself keep the services alive once both instances
    // are gone.
    const std::weak_ptr hub = first->libraryHub();
    const std::weak_ptr bus = first->context().eventBus;
    first = nullptr;
    EXPECT_FALSE(hub.expired() || bus.expired());
    second = nullptr;
    EXPECT_TRUE(hub.expired() && bus.expired());

    // After the services have expired, a new instance has to be able to build them again.
    const auto third = std::make_unique<Brontal6AudioProcessor>();
    EXPECT_NE(third->libraryHub(), nullptr);
}

TEST(HostFacts, LaneOutputsStartOffOnlyInTheVst3HostsThatRefuseThem)
{
    const auto allows = [](Processor::WrapperType wrapper, const char* path) {
        return HostFacts{wrapper, path}.allowsLaneOutputsByDefault();
    };
    // The names match whatever their case, and with an ending such as "21.exe" or "_x64" after
    // them.
    for (const auto path : {"/opt/VEGAS21.exe", "/opt/acid", "/opt/AUDIO_PLUGIN_SERVER_x64"}) {
        EXPECT_FALSE(allows(Processor::wrapperType_VST3, path)) << path;
        EXPECT_TRUE(allows(Processor::wrapperType_AAX, path)) << path;
    }
    // "aci" is only the beginning of a refused name, and "vegas" in a folder does not count: the
    // program's own file name decides.
    EXPECT_TRUE(allows(Processor::wrapperType_VST3, "/opt/aci"));
    EXPECT_TRUE(allows(Processor::wrapperType_VST3, "/opt/vegas/other"));
}

TEST(HostFacts, AHostThatCouldBindTracksIsNotedWithItsMajorVersion)
{
    const HostFacts reaper{.description = "REAPER", .offersTrackBinding = true};
    // A version without a usable major number, empty or "0.9", gives -1 and leaves the text as the
    // bare host name.
    const std::tuple<const char*, int, const char*> versions[]{
        {"7.09/linux-x86_64", 7, "REAPER 7.09/linux-x86_64"}, {"", -1, "REAPER"}, {"0.9", -1, "REAPER"}};
    for (const auto& [version, major, text] : versions) {
        const auto note = reaper.noteAtEditorOpen(version);
        ASSERT_TRUE(note) << version;
        EXPECT_EQ(note->majorVersion, major);
        EXPECT_EQ(note->text, text);
    }
    EXPECT_FALSE((HostFacts{.description = "Bitwig Studio"}).noteAtEditorOpen("5.1"));
}

TEST(BusLayout, AcceptsStereoOrMonoTracksWithSixOptionalStereoOutputs)
{
    const auto supports = [](int input, std::vector<int> outputs) {
        Processor::BusesLayout layout;
        // A count of 0 gives an empty channel set, which is how JUCE describes a disabled bus.
        layout.inputBuses.add(juce::AudioChannelSet::canonicalChannelSet(input));
        for (const int channels : outputs)
            layout.outputBuses.add(juce::AudioChannelSet::canonicalChannelSet(channels));
        return isSupportedLayout(layout);
    };
    // The layout needs seven output buses, the main one and six lanes, even if lanes are off. Mono
    // input may feed a mono or stereo main output, stereo input only a stereo one, and a lane is
    // either stereo or disabled.
    EXPECT_TRUE(supports(2, {2, 2, 2, 2, 2, 2, 2}));
    EXPECT_TRUE(supports(1, {2, 0, 2, 0, 0, 0, 2}));
    EXPECT_TRUE(supports(1, {1, 0, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(supports(2, {1, 0, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(supports(0, {2, 0, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(supports(6, {2, 0, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(supports(2, {2, 1, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(supports(2, {2, 2, 2, 2, 2, 2}));
}

TEST(ReaperSettings, APortableInstallationWinsOverTheUsersSettings)
{
    const auto write = [](const juce::File& file, int milliseconds) {
        // Creates the missing parent folders too, without which the text could not be written.
        file.create();
        file.replaceWithText("[REAPER]\nrenderaheadlen=" + juce::String(milliseconds) + "\n");
    };
    const juce::File program(scratchPath("reaper"));
    // No settings file exists yet, so 200 is the fallback. The user's file stays in place when the
    // one beside the program is added, so the final 80 shows which of the two wins.
    EXPECT_EQ(readReaperRenderAhead(program), 200);
    write(juce::File(platform::userConfigFolder()).getChildFile("REAPER/reaper.ini"), 350);
    EXPECT_EQ(readReaperRenderAhead(program), 350);
    write(program.getSiblingFile("reaper.ini"), 80);
    EXPECT_EQ(readReaperRenderAhead(program), 80);
}

TEST(StageWindow, FitsTheStageToTheDisplay)
{
    EXPECT_EQ(computeStageWindow({}, 0, 0).width, 1480);
    EXPECT_EQ(computeStageWindow({3000}, 0, 0).width, 2220);
    EXPECT_EQ(computeStageWindow({1700, true}, 1920, 1080).width, 1625);
    EXPECT_EQ(computeStageWindow({1700, false}, 1920, 1080).width, 1499);
    EXPECT_FALSE(computeStageWindow({}, 1920, 1080).displayTooSmall);

    const auto small = computeStageWindow({}, 1280, 720);
    // The stage would fit at 978, which is below the minimum, so the width stays at 1110 and both
    // flags are raised.
    EXPECT_EQ(small.fittedWidth, 978);
    EXPECT_EQ(small.width, 1110);
    EXPECT_TRUE(small.belowMinimum && small.displayTooSmall);
}

TEST(LazyThreadPool, ShuttingDownWaitsForTheRunningJobAndDropsTheRest)
{
    LazyThreadPool pool("test");
    juce::WaitableEvent started;
    std::atomic<int> finished{0};
    pool.addJob([&] {
        started.signal();
        // The job cannot end before shutDown() raises the flag, and the sleep after it means that
        // a shutdown which did not wait would find the count still at 0.
        while (!pool.stopFlag())
            std::this_thread::yield();
        juce::Thread::sleep(200);
        ++finished;
    });
    pool.addJob([&] { finished += 10; });
    // Without this wait the shutdown could come before the first job had begun and drop it with
    // the rest.
    started.wait();

    pool.shutDown();
    pool.addJob([&] { finished += 100; });
    // Only the running job counted: the queued one would have added 10, and the one added after
    // the shutdown 100.
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(pool.isIdle());
}

} // namespace bt6::test
