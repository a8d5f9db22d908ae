#include "hosting/PluginScanClient.h"

#include "HostingFixtures.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace bt6 {
namespace {

using Reason = PluginScanClient::FailedBundle::Reason;

/// A folder of plug-ins as a new user's ~/.vst3 might hold them: the test synth, the two broken bundles and ours.
PluginScanClient::Setup trialSetup()
{
    const auto folder = std::filesystem::path(test::scratchPath("vst3/keep")).parent_path();
    for (const auto* name : {"Test Tone Synth", "Test Aborting Bundle", "Test Hanging Bundle"})
        std::filesystem::create_directory_symlink(test::testPlugin(name).getFullPathName().toStdString(),
                                                  folder / (std::string(name) + ".vst3"));
    std::filesystem::create_directory_symlink(test::buildPath("Brontal 6.vst3"), folder / "Brontal 6.vst3");
    // Long enough for any machine to describe the synth; the hanging bundle waits it out.
    return {.folders = {juce::File(folder.string()), juce::File(test::scratchPath("absent"))},
            .scanner = juce::File(test::buildPath("bt6scan")),
            .resultFile = juce::File(test::scratchPath("knownplugins.xml")),
            .timeoutMs = 15000};
}

TEST(PluginScanClient, ListsTheInstrumentsAndMarksTheBundlesThatCrashOrHang)
{
    const auto setup = trialSetup();
    PluginScanClient client("bt6 plugin scan", setup);
    EXPECT_TRUE(client.instruments().empty());

    int changes = 0;
    client.onChange = [&] { ++changes; };
    client.startScan();
    EXPECT_TRUE(client.isScanning());
    ASSERT_TRUE(test::pumpWhileAdvancing([&] { return !client.isScanning(); }, [&] { return client.progress(); }));
    test::pumpPending();

    const auto instruments = client.instruments();
    ASSERT_EQ(instruments.size(), 1u);
    EXPECT_EQ(instruments[0].name, "Test Tone Synth");
    EXPECT_TRUE(instruments[0].isInstrument);
    const auto failed = client.failedBundles();
    ASSERT_EQ(failed.size(), 2u);
    EXPECT_TRUE(failed[0].file.ends_with("Test Aborting Bundle.vst3"));
    EXPECT_EQ(failed[0].reason, Reason::Crashed);
    EXPECT_TRUE(failed[1].file.ends_with("Test Hanging Bundle.vst3"));
    EXPECT_EQ(failed[1].reason, Reason::TimedOut);
    EXPECT_GE(changes, 4);

    // The next start knows it without scanning.
    const PluginScanClient later("bt6 plugin scan", setup);
    EXPECT_EQ(later.instruments().size(), 1u);
    EXPECT_EQ(later.failedBundles(), failed);
}

TEST(PluginScanClient, AScannerThatCannotStartMarksEveryBundle)
{
    auto setup = trialSetup();
    setup.scanner = juce::File(test::scratchPath("no-scanner"));
    PluginScanClient client("bt6 plugin scan", setup);
    client.startScan();
    ASSERT_TRUE(test::pumpUntil([&] { return !client.isScanning(); }));
    EXPECT_TRUE(client.instruments().empty());
    const auto failed = client.failedBundles();
    ASSERT_EQ(failed.size(), 3u);
    for (const auto& bundle : failed)
        EXPECT_EQ(bundle.reason, Reason::NotStarted) << bundle.file;
}

TEST(PluginScanClient, GoingDuringAScanWaitsForNoBundle)
{
    auto setup = trialSetup();
    setup.timeoutMs = 600'000;
    std::atomic<bool> reachedTheHangingBundle{false};
    {
        PluginScanClient client("bt6 plugin scan", setup);
        // The bundles go in name order, so once the aborting one is done the scanner sits on the hanging one.
        client.onChange = [&] { reachedTheHangingBundle = client.progress() >= 1.0f / 3.0f; };
        client.startScan();
        ASSERT_TRUE(test::pumpWhileAdvancing([&] { return reachedTheHangingBundle.load(); },
                                             [&] { return client.progress(); }));
    }
    // Nothing of the unfinished scan was kept.
    const PluginScanClient later("bt6 plugin scan", setup);
    EXPECT_TRUE(later.instruments().empty());
}

TEST(PluginScanClient, NeverListsOurOwnPlugin)
{
    juce::PluginDescription ours;
    ours.name = "Brontal 6";
    ours.manufacturerName = "Brontal";
    EXPECT_TRUE(isOwnPlugin(ours));
    ours.name = "Brontal 7";
    EXPECT_FALSE(isOwnPlugin(ours));
}

} // namespace
} // namespace bt6
