/*
 * Drives a StoreHost against a local store service and checks its library lists, details,
 * downloads and shutdown. The fixture fills the service with objects and a store document; the
 * tests then start work on the host and pump the message loop to see callbacks and download
 * states. Tests that download call attachDownloads first, and some replace the queue's wait
 * between tries with a hook, to hold a download at a known point or to skip the delay. Faults are
 * set on the service ahead of the requests they are to hit.
 */
#include "store/host/StoreHost.h"

#include "support/LoopbackStore.h"
#include "support/MessageLoop.h"
#include "support/PrivateHome.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <filesystem>
#include <fstream>
#include <thread>

namespace bt6::core::store {
namespace {

namespace files = std::filesystem;
using State = DownloadEntry::State;

// The shifted index makes neighbouring runs of 512 bytes differ, so a file joined 512 bytes off
// would not compare equal. With seed 7, byte 0 is 7 and byte 1 is 138, while byte 512 is 8,
// because 512 * 131 is a multiple of 256.
std::vector<std::uint8_t> bytesOf(std::size_t count, std::uint8_t seed)
{
    std::vector<std::uint8_t> bytes(count);
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<std::uint8_t>(seed + i * 131 + (i >> 9));
    return bytes;
}

std::vector<std::uint8_t> readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class StoreHostTest : public ::testing::Test {
protected:
    static StoreSetup setupFor(const test::LoopbackService& service)
    {
        auto setup = test::loopbackStoreSetup(service);
        // The "x" only stands for a file name; parent_path drops it, which leaves a folder with a
        // space in its path.
        setup.packFolder = files::path(test::scratchPath("Qub Files/Store/x")).parent_path().string();
        return setup;
    }

    // Runs after the members are built, so the host already exists when the service gets its
    // contents.
    void SetUp() override
    {
        test::startMessageThread();
        service.putObject("store/drums/Kit A.qub", kitA);
        service.putObject("store/drums/Kit B.qub", kitB);
        service.putObject("store-preview/drums/groove.flac", {1, 2, 3});
        service.setStore(R"({"version": "6.0.14", "libraries": [
            {"id": "drums", "name": "Studio Drums", "owned": true, "folder": "Studio Drums",
             "files": ["Kit A.qub", "Kit B.qub"], "description": "Two kits.",
             "clips": [{"name": "Groove", "file": "groove.flac"}]},
            {"id": "vault", "name": "Vault", "owned": false, "page": "https://shop.example/vault", "files": []},
            {"id": "included-library", "name": "Included", "listed": false, "files": []}]})");
    }

    test::PrivateHome home;
    test::LoopbackService service;
    // Kit A has to be longer than the 200000 bytes after which a test cuts the transfer, so that
    // the break falls inside it.
    const std::vector<std::uint8_t> kitA = bytesOf(600000, 7), kitB = bytesOf(1000, 9);
    // Declared after the service because its setup is taken from the running one; members are
    // destroyed in reverse, so the service also outlives the host.
    StoreHost host{setupFor(service)};
};

TEST_F(StoreHostTest, OnlyTheFirstRefreshOfTheLibrariesRunsAndItKeepsBothLists)
{
    int firstRuns = 0, laterRuns = 0;
    host.refreshLibraries([&] { ++firstRuns; });
    host.refreshLibraries([&] { ++laterRuns; });
    ASSERT_TRUE(test::pumpUntil([&] { return firstRuns == 1; }));
    // Gives a second callback that was queued after all its chance to run before the count is
    // checked.
    test::pumpPending();
    EXPECT_EQ(laterRuns, 0);
    EXPECT_TRUE(host.catalogLoaded());
    // The catalog keeps all three entries, while the list of libraries leaves out the one whose
    // "listed" is false.
    EXPECT_EQ(host.catalog().size(), 3u);

    const auto libraries = host.libraries();
    ASSERT_EQ(libraries.size(), 2u);
    EXPECT_EQ(libraries[0].bytes, kitA.size() + kitB.size());
    EXPECT_TRUE(libraries[0].owned);
    EXPECT_EQ(host.library("vault")->pageUrl, "https://shop.example/vault");

    const auto hooks = host.makeHooks();
    EXPECT_TRUE(hooks.isOwned("drums"));
    EXPECT_FALSE(hooks.isOwned("vault"));
    EXPECT_FALSE(hooks.isOwned("nothing"));
}

TEST_F(StoreHostTest, ARefreshThatFailsKeepsTheListsButNoLongerCountsAsLoaded)
{
    bool done = false;
    host.post([&] { done = true; });
    ASSERT_TRUE(test::pumpUntil([&] { return done; }));
    ASSERT_EQ(host.libraries().size(), 2u);

    service.setFaults(R"({"status_api": {"status": 503}})");
    // Must be cleared before the second post, or pumpUntil would return at once on the first
    // round's value.
    done = false;
    host.post([&] { done = true; });
    ASSERT_TRUE(test::pumpUntil([&] { return done; }));
    EXPECT_FALSE(host.catalogLoaded());
    EXPECT_EQ(host.libraries().size(), 2u);
}

TEST_F(StoreHostTest, ALibrarysDetailComesBackOnTheMessageThread)
{
    // An empty optional means no answer yet, which a plain flag could not tell from the false that
    // the unknown id is answered with.
    std::optional<std::pair<bool, LibraryDetail>> answer, unknown;
    host.fetchDetail("drums", [&](bool ok, LibraryDetail detail) {
        EXPECT_TRUE(juce::MessageManager::getInstance()->isThisTheMessageThread());
        answer.emplace(ok, std::move(detail));
    });
    host.fetchDetail("missing", [&](bool ok, LibraryDetail detail) { unknown.emplace(ok, std::move(detail)); });
    ASSERT_TRUE(test::pumpUntil([&] { return answer && unknown; }));
    ASSERT_TRUE(answer->first);
    EXPECT_EQ(answer->second.description, "Two kits.");
    ASSERT_EQ(answer->second.clips.size(), 1u);
    EXPECT_TRUE(answer->second.clips[0].url.starts_with(service.objects() + "store-preview/drums/groove.flac?"));
    EXPECT_FALSE(unknown->first);
}

TEST_F(StoreHostTest, AStoppedDownloadResumesWhereItStoppedAndIsHandedOutOnceInstalled)
{
    // The hook blocks until the test sets release, so it runs on another thread than the one that
    // pumps here; both flags are atomic for that reason.
    std::atomic<bool> waiting{false}, release{false};
    host.attachDownloads();
    host.downloads().setWait([&](std::int64_t) {
        waiting = true;
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return true;
    });
    // The first file's transfer breaks off once, and the queue waits to try again: then the user stops it.
    service.setFaults(R"({"drop_after": {"bytes": 200000, "times": 1}})");
    ASSERT_TRUE(host.makeHooks().download("drums"));
    ASSERT_TRUE(test::pumpUntil([&] { return waiting.load(); }));
    // Cancelled while the hook still holds the queue. Were it released first, the download could
    // go on to its next try and finish.
    host.downloads().cancel("drums");
    release = true;
    ASSERT_TRUE(test::pumpUntil([&] { return host.downloads().statusOf("drums").state == State::Idle; }));
    EXPECT_EQ(host.downloads().statusOf("drums").statusText, "Stopped");
    EXPECT_TRUE(host.takeInstalledPaths().empty());

    ASSERT_TRUE(host.downloads().enqueue("drums"));
    ASSERT_TRUE(test::pumpUntil([&] { return host.downloads().statusOf("drums").state == State::Installed; }, 30000))
        << host.downloads().statusOf("drums").statusText;
    const auto root = host.setup().packFolder + "/Studio Drums";
    EXPECT_EQ(readAll(root + "/Kit A.qub"), kitA);
    EXPECT_EQ(readAll(root + "/Kit B.qub"), kitB);
    // The cut came after 200000 bytes, so the new download asks for Kit A from that offset on
    // instead of from 0.
    EXPECT_NE(service.logText("objects").find("\"range\": \"bytes=200000-\""), std::string::npos);
    EXPECT_EQ(host.takeInstalledPaths(), (std::vector<std::string>{root + "/Kit A.qub", root + "/Kit B.qub"}));
    // Taking the paths empties the list, so an installed file is handed out once.
    EXPECT_TRUE(host.takeInstalledPaths().empty());
}

/// A store whose transfers give up after a second without a byte, so that one that never answers ends soon.
class StalledStoreTest : public StoreHostTest {
protected:
    static StoreSetup quickToGiveUp(const test::LoopbackService& service)
    {
        auto setup = setupFor(service);
        setup.transport.stallSeconds = 1;
        return setup;
    }

    StoreHost quick{quickToGiveUp(service)};
};

TEST_F(StalledStoreTest, ADownloadThatGetsNoAnswerOrIsCutOffEveryTimeFailsAndCanBeTriedAgain)
{
    quick.attachDownloads();
    int waits = 0;
    // Counts the waits and returns true at once, so the tries follow each other without a delay.
    quick.downloads().setWait([&](std::int64_t) { return ++waits > 0; });
    const auto root = quick.setup().packFolder + "/Studio Drums";
    // In the second case, even if each try kept its 1000 bytes, eight of them would bring only
    // 8000 of Kit A's 600000.
    const std::pair<const char*, const char*> cases[]{
        {R"({"stall": {"seconds": 60}})", "gave up after 8 tries: store unreachable"},
        {R"({"drop_after": {"bytes": 1000}})", "gave up after 8 tries: store unreachable"},
    };
    for (const auto& [faults, reason] : cases) {
        SCOPED_TRACE(faults);
        // The first case ends with both files installed; left there, they would break the second
        // case's check that a failed download leaves no Kit A.
        files::remove_all(root);
        waits = 0;
        service.setFaults(faults);
        ASSERT_TRUE(quick.makeHooks().download("drums"));
        ASSERT_TRUE(test::pumpUntil([&] { return quick.downloads().statusOf("drums").state == State::Failed; },
                                    120000))
            << quick.downloads().statusOf("drums").statusText;
        EXPECT_EQ(quick.downloads().statusOf("drums").statusText, reason);
        // A wait lies between two tries and none follows the last, so eight tries make seven
        // waits.
        EXPECT_EQ(waits, DownloadCoordinator::triesWhileFailing - 1);
        EXPECT_FALSE(files::exists(root + "/Kit A.qub"));

        // An empty object replaces the earlier faults, so the same library can now be downloaded
        // by the same host.
        service.setFaults("{}");
        ASSERT_TRUE(quick.makeHooks().download("drums"));
        ASSERT_TRUE(test::pumpUntil([&] { return quick.downloads().statusOf("drums").state == State::Installed; },
                                    30000))
            << quick.downloads().statusOf("drums").statusText;
        EXPECT_EQ(readAll(root + "/Kit A.qub"), kitA);
        EXPECT_EQ(readAll(root + "/Kit B.qub"), kitB);
    }
}

TEST_F(StoreHostTest, AWaitingDownloadLeavesTheQueueWhenCancelled)
{
    std::atomic<bool> release{false};
    host.attachDownloads();
    host.downloads().setWait([&](std::int64_t) {
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return true;
    });
    // The single 503 sends drums into the wait hook, which keeps it from finishing until release
    // is set, so vault is cancelled while drums is still under way.
    service.setFaults(R"({"status_objects": {"status": 503, "times": 1}})");
    ASSERT_TRUE(host.downloads().enqueue("drums"));
    ASSERT_TRUE(host.downloads().enqueue("vault"));
    host.downloads().cancel("vault");
    // Checked without pumping: cancelling an entry that has not started takes effect at once.
    EXPECT_EQ(host.downloads().statusOf("vault").state, State::Idle);
    release = true;
    ASSERT_TRUE(test::pumpUntil([&] { return host.downloads().statusOf("drums").state == State::Installed; }, 30000))
        << host.downloads().statusOf("drums").statusText;
    EXPECT_EQ(host.downloads().statusOf("vault").state, State::Idle);
}

TEST_F(StoreHostTest, ALibraryThatIsNotOwnedIsRefusedItsFiles)
{
    host.attachDownloads();
    // Enqueue accepts a library that is not owned; the refusal only shows later, as a Failed state
    // with its text.
    ASSERT_TRUE(host.downloads().enqueue("vault"));
    ASSERT_TRUE(test::pumpUntil([&] { return host.downloads().statusOf("vault").state == State::Failed; }));
    EXPECT_EQ(host.downloads().statusOf("vault").statusText, "This library is not yours yet.");
}

TEST_F(StoreHostTest, ShutdownDropsWhatIsPosted)
{
    bool ran = false;
    host.refreshLibraries([&] { ran = true; });
    host.fetchDetail("drums", [&](bool, LibraryDetail) { ran = true; });
    host.shutdown();
    // Pumping after the shutdown lets callbacks that were already queued come up, so the check
    // covers those as well as the later post.
    test::pumpPending();
    EXPECT_FALSE(ran);
    host.post([&] { ran = true; });
    test::pumpPending();
    EXPECT_FALSE(ran);
}

} // namespace
} // namespace bt6::core::store
