/*
 * Runs a folder share from listing to finish against a loopback store, with real WAV files on disk
 * and a clock that moves only when a test moves it. The fixture signs in and sets a handle; a test
 * then opens a folder, waits for its files to be read, confirms the rights and starts the run,
 * pumping the message loop until the model reaches the awaited state. Run objects share more than
 * the fixture: the saved run file, the lock file beside it and the global folderShareOwner().
 * Several tests destroy one run and check what the next object makes of the files left behind.
 */
#include "ui/community/share/FolderShareRun.h"
#include "ui/community/share/ShareService.h"

#include "core/Paths.h"
#include "drums/Sets.h"
#include "store/host/StoreHost.h"
#include "support/LoopbackStore.h"
#include "support/MessageLoop.h"
#include "support/PrivateHome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace bt6::ui::community {
namespace {

namespace files = std::filesystem;
using logic::FolderStage;
using logic::MemberState;

// A decaying sine whose pitch is the phase step in radians per sample: 0.05 at 44100 Hz is about
// 351 Hz. The result depends on pitch alone, so two files written with the same pitch hold the
// same audio and count as repeats, while different pitches give distinct members.
std::vector<float> tone(float pitch)
{
    std::vector<float> out(6000);
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = 0.6f * std::exp(-static_cast<float>(i) / 900.0f) * std::sin(pitch * static_cast<float>(i));
    return out;
}

class FolderShareRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::startMessageThread();
        // Replaces the host's share wait with one that returns true at once, so no real time is
        // spent in it.
        host.setShareWait([](std::uint64_t, const std::atomic<bool>*) { return true; });
        env.host = [this] { return &host; };
        env.signedIn = [this] { return host.signedIn(); };
        // Captured through this, so a test that adds to clock moves the time the run sees. Retry
        // times can then be checked to the millisecond.
        env.nowMs = [this] { return clock; };
        env.refresh = [this] { ++refreshes; };
        env.releaseRun = [this] { ++releases; };
        // A fatal failure here leaves SetUp early and GoogleTest skips the test body, so no test
        // runs with an account that is not signed in. Signing in comes before setHandle, which
        // acts for that account.
        ASSERT_TRUE(
            store.storeAccount()
                .signIn(store.transport(), test::LoopbackService::email, test::LoopbackService::password, nullptr)
                .ok());
        std::string stored;
        ASSERT_TRUE(host.communityBackend().setHandle("Drummer", stored, nullptr).ok());
    }

    static core::store::StoreSetup setupFor(const test::LoopbackService& service)
    {
        auto setup = test::loopbackStoreSetup(service);
        setup.dataFolder = paths::appDataFolder().getFullPathName().toStdString();
        return setup;
    }

    /// kick 1, kick 2 and kick 10, the last a repeat of kick 1, and a text file.
    std::string writeFolder()
    {
        // The trailing x only gives parent_path() something to cut off; what remains is the folder
        // "Kick Hits", whose name the model takes over.
        const std::string folder = test::scratchPath("Kick Hits/x");
        const auto root = files::path(folder).parent_path();
        // Written as 10, 2, 1 so that the expected listing 1, 2, 10 can't come from the order of
        // creation. Plain text order would not give it either, since "kick 10" sorts before "kick
        // 2" there.
        drums::writeWav((root / "kick 10.wav").string(), tone(0.05f), 44100, 16);
        drums::writeWav((root / "kick 2.wav").string(), tone(0.08f), 44100, 16);
        drums::writeWav((root / "kick 1.wav").string(), tone(0.05f), 44100, 16);
        juce::File((root / "notes.txt").string()).replaceWithText("hi");
        return root.string();
    }

    std::size_t requestsTo(const std::string& word) const
    {
        std::size_t count = 0;
        // Matches by substring, so a word also counts requests whose path merely begins with it
        // after /community/.
        for (const auto& line : service.requests("api"))
            count += line.find("/community/" + word) != std::string::npos ? 1 : 0;
        return count;
    }

    // Brings a run to the point where startRun() may be called. The ASSERTs return only from this
    // helper, not from the calling test.
    void readyToShare(FolderShareRun& folders, const std::string& folder)
    {
        ASSERT_TRUE(folders.openFolder(folder));
        ASSERT_TRUE(test::pumpUntil([&] {
            // Both conditions are needed: a list that is still empty has no member left to read,
            // so hasPendingReads() alone could end the wait before the listing arrives.
            auto& model = folders.run()->model;
            return !model.members.empty() && !model.hasPendingReads();
        }));
        folders.run()->model.rightsConfirmed = true;
    }

    std::string dataFolder() const { return paths::appDataFolder().getFullPathName().toStdString(); }

    // Declaration order matters from here on. The store's setup asks for the app data folder and
    // the service, and the host takes the store, so each has to be built after what it uses;
    // destruction then goes the other way round.
    test::PrivateHome home;
    test::LoopbackService service;
    core::store::StoreHost store{setupFor(service)};
    cs::CommunityHost host{store};
    juce::ThreadPool pool{juce::ThreadPoolOptions{}.withNumberOfThreads(2)};
    std::atomic<bool> closing{false};
    FolderShareRun::Env env;
    std::uint64_t clock = 1000;
    int refreshes = 0, releases = 0;
};

TEST_F(FolderShareRunTest, AFolderIsSharedAsOneCollectionOfOneSampleSets)
{
    FolderShareRun folders(env, dataFolder(), pool, closing);
    const auto folder = writeFolder();
    readyToShare(folders, folder);
    auto& model = folders.run()->model;
    EXPECT_EQ(model.name, "Kick Hits");
    ASSERT_EQ(model.members.size(), 4u);
    // Repeats are judged in listing order: kick 1 comes first and is kept, kick 10 at index 2 is
    // skipped as its copy. The text file is listed too, as a skipped row, which makes four
    // members.
    EXPECT_EQ(model.members[0].rel, "kick 1.wav");
    EXPECT_EQ(model.members[2].rel, "kick 10.wav");
    EXPECT_EQ(model.rowStatus(2), "Skipped · same as kick 1");
    EXPECT_EQ(model.rowStatus(3), "Skipped · not audio");
    EXPECT_EQ(model.problem(), logic::FolderProblem::none);

    folders.startRun();
    EXPECT_TRUE(folders.run()->active);
    // order holds indexes into members, not names. Rows 2 and 3 are skipped, so only 0 and 1 are
    // to be sent.
    EXPECT_EQ(model.order, (std::vector<std::size_t>{0, 1}));
    EXPECT_TRUE(files::exists(folders.folderSharePath()));
    ASSERT_TRUE(test::pumpUntil([&] { return !folders.run()->active; }));

    EXPECT_EQ(requestsTo("collection-create"), 1u);
    EXPECT_EQ(model.stage, FolderStage::done);
    for (std::size_t i : model.order) {
        EXPECT_TRUE(model.members[i].state == MemberState::live || model.members[i].state == MemberState::sent)
            << model.memberStatus(i);
        EXPECT_FALSE(model.members[i].qubId.empty());
    }
    EXPECT_FALSE(model.collectionId.empty());
    // A finished run leaves nothing to resume: the saved file is gone and the staging folder is
    // empty but still there, as is_empty() throws for a missing path.
    EXPECT_FALSE(files::exists(folders.folderSharePath()));
    EXPECT_TRUE(files::is_empty(folders.memberFolder()));
    EXPECT_EQ(folderShareOwner().load(), nullptr);

    folders.openFolder(folder); // a finished run gives way to a new one, and its sheet lets go first
    // The count is 1, not 2, because the first openFolder() had no finished run to let go of.
    EXPECT_EQ(releases, 1);
    EXPECT_EQ(folders.run()->model.stage, FolderStage::setup);
}

TEST_F(FolderShareRunTest, ASavedRunWaitsForTheLockThenCarriesOn)
{
    const auto folder = writeFolder();
    {
        FolderShareRun first(env, dataFolder(), pool, closing);
        readyToShare(first, folder);
        service.setFaults(R"({"verdict_collection-create": {"status": 503, "answer": {"message": "busy"}}})");
        first.startRun();
        // The 503 is taken as a passing failure: the run stays and sets a time for its next
        // attempt. With clock at 1000 that is 31000.
        ASSERT_TRUE(test::pumpUntil([&] { return first.run()->model.nextAttemptMs != 0; }));
        EXPECT_EQ(first.run()->model.nextAttemptMs, clock + 30000);
        const auto asked = requestsTo("collection-create");
        // At 30999 advanceRun() must do nothing; one millisecond later, at exactly 31000, it must
        // ask again. The flag is checked beside the request count because a request on its way may
        // not have reached the service yet.
        clock += 29999;
        first.advanceRun();
        EXPECT_EQ(requestsTo("collection-create"), asked); // not again before 30 s
        EXPECT_FALSE(first.run()->collectionRequested);
        clock += 1;
        first.advanceRun();
        EXPECT_TRUE(first.run()->collectionRequested);
        FolderShareRun second(env, dataFolder(), pool, closing);
        readyToShare(second, folder);
        second.startRun(); // the other run holds the lock
        EXPECT_FALSE(second.run()->active);
    } // the program closes mid-run: the file stays
    ASSERT_TRUE(files::exists(dataFolder() + "/Community Uploads/folder-share.json"));
    service.setFaults("{}");

    // Stands in for another running program that holds the lock. While it does, tick() must
    // neither load the saved run nor remove its file.
    FolderLock otherProcess(dataFolder() + "/Community Uploads/folder-share.lock");
    ASSERT_TRUE(otherProcess.tryEnter());
    FolderShareRun later(env, dataFolder(), pool, closing);
    later.tick();
    EXPECT_EQ(later.run(), nullptr);
    EXPECT_TRUE(files::exists(later.folderSharePath()));
    otherProcess.exit();

    // With the lock free, one tick loads the run and makes it active, without openFolder() or a
    // new confirmation of the rights.
    later.tick();
    ASSERT_NE(later.run(), nullptr);
    EXPECT_TRUE(later.run()->active);
    ASSERT_TRUE(test::pumpUntil([&] {
        later.tick();
        return !later.run()->active;
    }));
    EXPECT_EQ(later.run()->model.statusPill().text, "FOLDER SHARED · 2 LIVE");
    EXPECT_FALSE(files::exists(later.folderSharePath()));
}

TEST_F(FolderShareRunTest, TheShareServiceCarriesASavedRunOnAndLeavesANote)
{
    {
        FolderShareRun first(env, dataFolder(), pool, closing);
        readyToShare(first, writeFolder());
        service.setFaults(R"({"verdict_collection-create": {"status": 503, "answer": {"message": "busy"}}})");
        first.startRun();
        // The block ends while the retry is pending, so the saved file stays and the lock is let
        // go before ShareService is built to take the run over.
        ASSERT_TRUE(test::pumpUntil([&] { return first.run()->model.nextAttemptMs != 0; }));
    }
    service.setFaults("{}");
    ShareService::Env shareEnv;
    shareEnv.host = [this] { return &host; };
    ShareService shares(shareEnv, dataFolder());
    ASSERT_TRUE(test::pumpUntil([&] {
        // run() is null until the service has picked the saved run up, so the wait has to test for
        // that before it looks at active.
        const auto* run = shares.folderShare().run();
        return run != nullptr && !run->active;
    }));
    EXPECT_EQ(shares.statusLine()->text, "FOLDER SHARED · 2 LIVE");
    const auto notes = shares.takeNotes();
    ASSERT_FALSE(notes.empty());
    EXPECT_TRUE(notes.back().group);
    EXPECT_EQ(notes.back().liveCount, 2);
    EXPECT_FALSE(notes.back().stillSending);
    EXPECT_EQ(notes.back().name, "Kick Hits");
}

TEST_F(FolderShareRunTest, AStoppedRunEndsEvenWhenASendFailsOffline)
{
    FolderShareRun folders(env, dataFolder(), pool, closing);
    readyToShare(folders, writeFolder());
    service.setFaults(R"({"verdict_upload-reserve": {"status": 503, "answer": {"message": "down"}}})");
    folders.startRun();
    // Stops only once both members are under way, so the run has to wind down sends that the
    // service keeps answering with 503.
    ASSERT_TRUE(test::pumpUntil([&] { return folders.run()->model.stateCounts().working == 2; }));
    folders.stopRun();
    ASSERT_TRUE(test::pumpUntil([&] { return !folders.run()->active; }, 60'000));
    // Both members end as stopped, not as failed, and the saved file is removed, so a run the user
    // stopped is not resumed later.
    EXPECT_EQ(folders.run()->model.stateCounts().stopped, 2u);
    EXPECT_EQ(folderShareOwner().load(), nullptr);
    EXPECT_FALSE(files::exists(folders.folderSharePath()));
}

// An account without a handle: the service would refuse every member alike.
TEST_F(FolderShareRunTest, ARefusalOfTheAccountEndsTheRunAndTheRestAreNotSent)
{
    const auto folder = files::path(test::scratchPath("Snare Hits/x")).parent_path().string();
    // Pitches run from 0.03 to 0.10, a different one for each file, so none is skipped as a repeat
    // and all eight are in the order.
    for (int i = 0; i < 8; ++i)
        drums::writeWav(folder + "/snare " + std::to_string(i) + ".wav", tone(0.03f + 0.01f * static_cast<float>(i)),
                        44100, 16);
    FolderShareRun folders(env, dataFolder(), pool, closing);
    readyToShare(folders, folder);
    service.setFaults(R"({"verdict_upload-reserve": {"status": 409, "answer": {"message": "handle required"}}})");
    folders.startRun();
    ASSERT_TRUE(test::pumpUntil([&] { return !folders.run()->active; }, 60'000));

    const auto& model = folders.run()->model;
    ASSERT_EQ(model.order.size(), 8u);
    const auto counts = model.stateCounts();
    EXPECT_LE(requestsTo("upload-reserve"), 2u) << "only those already on their way were sent";
    // Each member is either asked for once or stopped unsent: with two requests, six are stopped.
    // A retry after the refusal would push the sum above 8.
    EXPECT_EQ(counts.stopped + requestsTo("upload-reserve"), 8u);
    const auto refused = std::ranges::find(model.members, MemberState::notShared, &logic::FolderMember::state);
    ASSERT_NE(refused, model.members.end());
    EXPECT_FALSE(refused->reason.empty()) << "the run ends with the reason";
    EXPECT_EQ(folderShareOwner().load(), nullptr);
}

TEST_F(FolderShareRunTest, ACorruptSavedRunIsDroppedAndOldMemberFilesAreSwept)
{
    files::create_directories(dataFolder() + "/Community Uploads/Folder");
    juce::File(juce::String(dataFolder() + "/Community Uploads/folder-share.json")).replaceWithText("{\"v\":1");
    const juce::File stale(juce::String(dataFolder() + "/Community Uploads/Folder/member-1-a.qub"));
    const juce::File fresh(juce::String(dataFolder() + "/Community Uploads/Folder/member-2-b.qub"));
    stale.replaceWithText("x");
    fresh.replaceWithText("x");
    // The faked wall clock runs 59 minutes ahead. The fresh file then looks 59 minutes old and the
    // stale one, dated two minutes back, 61 minutes, so the two stand on either side of one hour.
    std::int64_t wall = juce::Time::currentTimeMillis() + 3'600'000 - 60'000;
    stale.setLastModificationTime(juce::Time(juce::Time::currentTimeMillis() - 120'000));
    env.wallClockMs = [&] { return wall; };

    FolderShareRun folders(env, dataFolder(), pool, closing);
    // The broken JSON yields no run and its file is dropped, but this tick leaves the member files
    // alone, since they could belong to a saved run.
    folders.tick(); // a saved run stands: nothing is swept yet
    EXPECT_TRUE(stale.existsAsFile());
    EXPECT_EQ(folders.run(), nullptr);
    EXPECT_FALSE(juce::File(juce::String(folders.folderSharePath())).existsAsFile());

    FolderShareRun next(env, dataFolder(), pool, closing);
    // No saved run stands any more, so this tick sweeps by age: 61 minutes goes, 59 minutes stays.
    next.tick();
    EXPECT_FALSE(stale.existsAsFile());
    EXPECT_TRUE(fresh.existsAsFile());
}

} // namespace
} // namespace bt6::ui::community
