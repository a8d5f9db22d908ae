/*
 * Takes the included library from the store's offer to the installed files, against a loopback
 * store and with the message loop pumped by the tests. The fixture publishes one library with one
 * file and builds a StoreHost; controllers are created on that host, follow the catalog it loads
 * and report through status(). Tests that need a second session build another controller on the
 * same host and data folder. The UpdateChecker6 tests use no store and replace the fetch with a
 * lambda.
 */
#include "store/included/IncludedLibraryController.h"

#include "library/index/Fingerprint.h"
#include "store/FileLedger.h"
#include "store/host/StoreHost.h"
#include "store/update/UpdateChecker6.h"
#include "support/LoopbackStore.h"
#include "support/MessageLoop.h"
#include "support/PrivateHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <juce_core/juce_core.h>

namespace bt6::core::store {
namespace {

namespace files = std::filesystem;
using Library = IncludedLibraryStatus::State;

class IncludedLibraryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The message thread has to stand before the host is built, and the store needs its object
        // and listing before the host asks for them.
        test::startMessageThread();
        service.putObject("store/included-library/Big Kit.qub", std::vector<std::uint8_t>(300000, 5));
        service.setStore(R"({"version": "6.0.14", "libraries": [
            {"id": "included-library", "name": "Included", "listed": false, "folder": "Included QUB Library",
             "files": ["Big Kit.qub"]}]})");
        auto setup = test::loopbackStoreSetup(service);
        setup.packFolder = test::scratchPath("Store");
        host = std::make_unique<StoreHost>(setup);
    }

    // Posted work runs once the catalog request has come to an end. done is a local that the
    // callback writes to, so the function has to wait for it before it returns.
    void loadCatalog()
    {
        bool done = false;
        host->post([&] { done = true; });
        ASSERT_TRUE(test::pumpUntil([&] { return done; }));
    }

    IncludedLibraryController::Setup controllerSetup() const
    {
        return {.dataFolder = data, .defaultFolder = test::scratchPath("Default"), .libraryFolder = library};
    }

    test::PrivateHome home;
    test::LoopbackService service;
    const std::string data = files::path(test::scratchPath("data/x")).parent_path().string();
    const std::string library = test::scratchPath("My Library");
    std::unique_ptr<StoreHost> host;
};

// The first controller is gone before the second is built. What they share is the host and the
// data folder, so the shown mark has to outlive the controller that set it.
TEST_F(IncludedLibraryTest, IsOfferedOnceTheCatalogListsItAndInvitesOnlyOnce)
{
    {
        IncludedLibraryController controller(*host, controllerSetup());
        EXPECT_EQ(controller.status().state, Library::Unknown);
        loadCatalog();
        // The state changes only while messages are pumped, so it is awaited here and not read
        // directly after loadCatalog().
        ASSERT_TRUE(test::pumpUntil([&] { return controller.status().state == Library::Offered; }));
        EXPECT_TRUE(controller.status().invitationPending);
        controller.markInvitationShown();
        EXPECT_FALSE(controller.status().invitationPending);
    }
    IncludedLibraryController later(*host, controllerSetup());
    ASSERT_TRUE(test::pumpUntil([&] { return later.status().state == Library::Offered; }));
    EXPECT_TRUE(later.status().invitationShown);
    EXPECT_FALSE(later.status().invitationPending);
}

TEST_F(IncludedLibraryTest, UntilTheCatalogComesItSaysWhatItWaitsFor)
{
    IncludedLibraryController controller(*host, controllerSetup());
    EXPECT_TRUE(controller.status().statusText.empty()) << "nothing was asked yet";

    // The three-second stall opens a window in which the waiting text can be seen. The loop also
    // ends on done, so a missed window fails at once on the next check and not by timeout.
    service.setFaults(R"({"stall": {"seconds": 3, "times": 1}})");
    bool done = false;
    host->post([&] { done = true; });
    ASSERT_TRUE(
        test::pumpUntil([&] { return controller.status().statusText.starts_with("Asking the store") || done; }));
    EXPECT_FALSE(done) << "the stalled catalog came back before the offer said it waits for it";
    ASSERT_TRUE(test::pumpUntil([&] { return controller.status().state == Library::Offered; }));

    service.setFaults(R"({"drop_api": {}})");
    // Reset before it is used again; a leftover true would end the next wait immediately.
    done = false;
    host->post([&] { done = true; });
    ASSERT_TRUE(test::pumpUntil([&] { return done; }));
    // This controller starts after a request that got no answer. It says so in its text and stays
    // Unknown, although an earlier answer had listed the library.
    IncludedLibraryController unanswered(*host, controllerSetup());
    ASSERT_TRUE(test::pumpUntil([&] { return unanswered.status().statusText.starts_with("The store could not"); }))
        << unanswered.status().statusText;
    EXPECT_EQ(unanswered.status().state, Library::Unknown);

    // A store that answers without an included library has nothing to say about one.
    service.setFaults("{}");
    service.setStore(R"({"version": "6.0.14", "libraries": []})");
    done = false;
    host->post([&] { done = true; });
    ASSERT_TRUE(test::pumpUntil([&] { return done; }));
    // The same controller follows the new answer without being rebuilt: the failure text
    // disappears, and with no library listed the state stays Unknown.
    ASSERT_TRUE(test::pumpUntil([&] { return unanswered.status().statusText.empty(); }));
    EXPECT_EQ(unanswered.status().state, Library::Unknown);
}

TEST_F(IncludedLibraryTest, InstallsBelowTheLibraryFolderAndHandsTheFilesOverOnce)
{
    loadCatalog();
    IncludedLibraryController controller(*host, controllerSetup());
    ASSERT_TRUE(test::pumpUntil([&] { return controller.status().state == Library::Offered; }));
    controller.startDownload();
    ASSERT_TRUE(test::pumpUntil([&] { return controller.status().state == Library::Complete; }))
        << controller.status().statusText;
    // Taking the files also clears them, so the second call below gets an empty list. The path
    // joins the library folder, the folder name from the store's listing and the file name.
    const auto installed = controller.takeInstalledFiles();
    EXPECT_EQ(installed.files, (std::vector<std::string>{library + "/Included QUB Library/Big Kit.qub"}));
    EXPECT_EQ(installed.installRoot, library);
    EXPECT_FALSE(installed.rootChanged);
    EXPECT_TRUE(files::exists(installed.files[0]));
    EXPECT_TRUE(controller.takeInstalledFiles().files.empty());

    // Once the ledger lists it, a later editor finds it complete.
    FileLedger(data + "/installed-packs.txt").setPaths(IncludedLibraryController::packId, installed.files);
    IncludedLibraryController later(*host, controllerSetup());
    // Read without pumping: the ledger in the data folder is enough to know this, with no need to
    // wait for the store.
    EXPECT_EQ(later.status().state, Library::Complete);
}

TEST_F(IncludedLibraryTest, AFileThatTheInstallReplacesIsReportedUntilAcknowledged)
{
    const juce::File old(library + "/Included QUB Library/Big Kit.qub");
    // create() also makes the missing parent folders, so the older kit lies exactly where the
    // install will write.
    old.create();
    old.replaceWithText("an older kit");
    loadCatalog();
    IncludedLibraryController controller(*host, controllerSetup());
    ASSERT_TRUE(test::pumpUntil([&] { return controller.status().state == Library::Offered; }));
    controller.startDownload();
    ASSERT_TRUE(test::pumpUntil([&] { return controller.status().state == Library::Complete; }));
    const auto replaced = controller.replacedFiles();
    ASSERT_EQ(replaced.size(), 1u);
    EXPECT_EQ(replaced[0].path, old.getFullPathName().toStdString());
    // previous is the fingerprint of the older kit and next that of the new one, which must match
    // the file now on disk. The entry stays in the list until it is acknowledged.
    EXPECT_NE(replaced[0].previous, replaced[0].next);
    EXPECT_EQ(replaced[0].next, lib::fileFingerprint(replaced[0].path).value());
    controller.acknowledgeFavorites(replaced);
    EXPECT_TRUE(controller.replacedFiles().empty());
}

TEST_F(IncludedLibraryTest, WithoutALibraryFolderItGoesToTheDefaultFolderAndSaysSo)
{
    loadCatalog();
    auto setup = controllerSetup();
    // An empty library folder selects the default folder, and rootChanged tells the caller that
    // the files went somewhere other than configured.
    setup.libraryFolder.clear();
    IncludedLibraryController controller(*host, setup);
    ASSERT_TRUE(test::pumpUntil([&] { return controller.status().state == Library::Offered; }));
    controller.startDownload();
    ASSERT_TRUE(test::pumpUntil([&] { return controller.status().state == Library::Complete; }));
    const auto installed = controller.takeInstalledFiles();
    EXPECT_EQ(installed.installRoot, setup.defaultFolder);
    EXPECT_TRUE(installed.rootChanged);
}

TEST(UpdateChecker6, NamesANewerVersionAndSharesTheAnswerForSixHours)
{
    // The answer is shared by all checkers in the process, so it is dropped before the test and
    // again at its end; otherwise it would leak between tests.
    UpdateChecker6::forgetSharedAnswer();
    int fetches = 0;
    const auto fetch = [&](std::string& newest, const std::atomic<bool>*) {
        ++fetches;
        newest = "6.0.14";
        return true;
    };
    {
        UpdateChecker6 checker("6.0.13", fetch);
        checker.start();
        ASSERT_TRUE(test::pumpUntil([&] { return !checker.updateText().empty(); }));
        EXPECT_EQ(checker.updateText(), "Version 6.0.14 is available");
    }
    UpdateChecker6 again("6.0.13", fetch);
    again.start();
    // No pumping is needed here: start() finds the shared answer, and the fetch count stays at 1.
    EXPECT_EQ(again.updateText(), "Version 6.0.14 is available");
    EXPECT_EQ(fetches, 1);
    // What is shared is the newest version and not the finished text, so a checker that already
    // runs 6.0.14 reads the same answer and has nothing to announce.
    UpdateChecker6 current("6.0.14", fetch);
    current.start();
    EXPECT_EQ(current.updateText(), "");
    UpdateChecker6::forgetSharedAnswer();
}

TEST(UpdateChecker6, ComparesDottedVersionsByNumber)
{
    const std::tuple<const char*, const char*, bool> cases[]{
        {"6.0.14", "6.0.13", true},   {"6.0.9", "6.0.13", false}, {"6.1", "6.0.99", true}, {"6.0.13", "6.0.13", false},
        {"6.0.13.1", "6.0.13", true}, {"", "6.0.13", false},      {"beta", "6.0", false}};
    for (const auto& [candidate, current, newer] : cases)
        EXPECT_EQ(UpdateChecker6::isNewer(candidate, current), newer) << candidate << " " << current;
}

TEST_F(IncludedLibraryTest, TheStoreNamesItsNewestVersion)
{
    std::string newest;
    // Asks the backend directly and gets the answer on return, so no message loop is involved; the
    // version is the one SetUp gave the store.
    ASSERT_TRUE(host->packBackend().fetchVersion(newest, nullptr).ok());
    EXPECT_EQ(newest, "6.0.14");
}

} // namespace
} // namespace bt6::core::store
