/*
 * Exercises the host that the interface talks to, on top of a store host and a loopback service.
 * Requests run on pool threads and their callbacks arrive on the message thread, which here is the
 * test's own thread, so a test has to pump the loop to see an answer. Finished downloads are
 * polled for instead. The shutdown tests check that running and queued work ends and that no
 * callback follows.
 */
#include "store/community/CommunityHost.h"

#include "format/SampleSet.h"
#include "store/host/StoreHost.h"
#include "support/LoopbackStore.h"
#include "support/MessageLoop.h"
#include "support/PrivateHome.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

namespace bt6::core::store::community {
namespace {

namespace files = std::filesystem;
using ui::community::logic::GetAnswer;

// The host is built on the store and declared after it, so it is destroyed first, while the store
// still exists.
class CommunityHostTest : public ::testing::Test {
protected:
    void SetUp() override { test::startMessageThread(); }

    test::PrivateHome home;
    test::LoopbackService service;
    StoreHost store{test::loopbackStoreSetup(service)};
    CommunityHost host{store};
};

TEST_F(CommunityHostTest, GetChecksTheIdAndTheAccountBeforeItQueues)
{
    // The id is checked before the account: a malformed id gives badId even though nobody is
    // signed in, and a valid one then gives signIn. Neither queues anything or reaches the
    // service.
    EXPECT_EQ(host.get(""), GetAnswer::badId);
    EXPECT_EQ(host.get(std::string(33, 'a')), GetAnswer::badId);
    EXPECT_EQ(host.get("a-b"), GetAnswer::badId);
    EXPECT_EQ(host.get("abc"), GetAnswer::signIn);
    EXPECT_EQ(host.downloadState("abc").state, DownloadEntry::State::Idle);
    EXPECT_TRUE(service.requests("api").empty());
}

TEST_F(CommunityHostTest, AFinishedDownloadIsHandedOutOncePerRequest)
{
    // Signing in through the store is enough, as the host uses the same account.
    ASSERT_TRUE(store.storeAccount().signIn(store.transport(), test::LoopbackService::email,
        test::LoopbackService::password, nullptr).ok());
    service.publish("kit1", 2, "Kit.qub", std::vector<std::uint8_t>(3000, 7));
    ASSERT_EQ(host.get("kit1"), GetAnswer::started);
    std::vector<CommunityHost::FinishedDownload> finished;
    while (finished.empty()) {
        // Taking the list also clears it, so the loop keeps the first non-empty result and a later
        // call returns nothing for this request.
        finished = host.takeFinishedDownloads();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].files, (std::vector<std::string>{store.setup().communityFolder + "/Kit.qub"}));
    EXPECT_TRUE(host.takeFinishedDownloads().empty());
    EXPECT_TRUE(files::is_regular_file(store.setup().communityFolder + "/Kit.qub"));
}

TEST_F(CommunityHostTest, AnswersOnTheMessageThread)
{
    service.publish("kit2", 1, "Kit.qub", std::vector<std::uint8_t>(10, 1), R"("name":"Ten")");
    // A plain bool is enough, because the callback runs inside the pump on this same thread.
    bool answered = false;
    CatalogPage got;
    host.fetchCatalog({}, [&](CommunityStatus status, CatalogPage page) {
        EXPECT_TRUE(status.ok()) << status.message;
        EXPECT_TRUE(juce::MessageManager::getInstance()->isThisTheMessageThread());
        got = std::move(page);
        answered = true;
    });
    ASSERT_TRUE(test::pumpUntil([&] { return answered; }));
    ASSERT_EQ(got.items.size(), 1u);
    EXPECT_EQ(got.items[0].qub.name, "Ten");
}

TEST_F(CommunityHostTest, SignInKeepsTheAccountForTheUserAloneAndAWrongPasswordIsRefused)
{
    // An empty value means that no answer has come yet, which a refused status could not express.
    std::optional<StoreStatus> outcome;
    host.signIn(test::LoopbackService::email, "wrong", [&](CommunityStatus, StoreStatus answer) { outcome = answer; });
    ASSERT_TRUE(test::pumpUntil([&] { return outcome.has_value(); }));
    EXPECT_EQ(outcome->code, StoreStatus::Code::Refused);
    EXPECT_FALSE(host.signedIn());

    // Without the reset the next pump would return at once on the old refusal.
    outcome.reset();
    host.signIn(test::LoopbackService::email, test::LoopbackService::password,
                [&](CommunityStatus, StoreStatus answer) { outcome = answer; });
    ASSERT_TRUE(test::pumpUntil([&] { return outcome.has_value(); }));
    EXPECT_TRUE(outcome->ok()) << outcome->message;
    EXPECT_TRUE(host.signedIn());
    const auto account = files::path(store.setup().dataFolder) / StoreAccount::fileName;
    ASSERT_TRUE(files::is_regular_file(account));
    // The whole permission mask is compared, so a bit for the group or for others fails the test
    // as well as a missing owner bit.
    EXPECT_EQ(files::status(account).permissions() & files::perms::all,
              files::perms::owner_read | files::perms::owner_write);
    std::ifstream kept(account);
    const std::string text((std::istreambuf_iterator<char>(kept)), {});
    // The password must not appear as plain text in the kept file.
    EXPECT_EQ(text.find(test::LoopbackService::password), std::string::npos);
}

TEST_F(CommunityHostTest, ShutdownDuringAStalledTransferEndsItAndCallsNothingBack)
{
    service.setFaults(R"({"stall": {"seconds": 120}})");
    bool called = false;
    host.fetchCatalog({}, [&](CommunityStatus, CatalogPage) { called = true; });
    host.fetchQub("abc", [&](CommunityStatus, QubDetail) { called = true; });
    host.fetchQub("def", [&](CommunityStatus, QubDetail) { called = true; }); // waits for a pool thread
    // Two requests must have arrived before the shutdown, so that it meets transfers already under
    // way; the third call is still waiting for a thread.
    while (service.requests("api").size() < 2)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    host.shutdown();
    // A call made after the shutdown must neither send a request nor call back, hence the count of
    // two below.
    host.fetchMine([&](CommunityStatus, MineAnswer) { called = true; });
    // Callbacks already posted would run here, so the flag proves something only after this pump.
    test::pumpPending();
    EXPECT_FALSE(called);
    EXPECT_EQ(service.requests("api").size(), 2u);
}

TEST_F(CommunityHostTest, SharesAreNumberedAndEndOnTheMessageThread)
{
    std::vector<ShareOutcome> outcomes;
    std::vector<ShareStep> steps;
    ShareJob job;
    // The file is never created, so the share is refused on the file check, before any request is
    // sent.
    job.path = test::scratchPath("missing.qub");
    EXPECT_EQ(host.share(job, [&](ShareProgress p) { steps.push_back(p.step); },
                  [&](ShareOutcome o) { outcomes.push_back(std::move(o)); }),
        1u);
    // The progress callback may be empty.
    EXPECT_EQ(host.share(job, {}, [&](ShareOutcome o) { outcomes.push_back(std::move(o)); }), 2u);
    ASSERT_TRUE(test::pumpUntil([&] { return outcomes.size() == 2 && host.runningShares() == 0; }));
    EXPECT_EQ(outcomes[0].kind, ShareStep::failed);
    EXPECT_EQ(outcomes[0].refusal, ShareRefusal::notAFile);
    // Progress messages may still be waiting after the outcomes, so they are delivered before the
    // steps are compared.
    test::pumpPending();
    EXPECT_EQ(steps, (std::vector<ShareStep>{ShareStep::checking, ShareStep::failed}));
    EXPECT_TRUE(service.requests("api").empty());
}

TEST_F(CommunityHostTest, ShutdownEndsEveryShareAlsoOneThatWaitedForAPoolThread)
{
    ASSERT_TRUE(store.storeAccount()
                    .signIn(store.transport(), test::LoopbackService::email, test::LoopbackService::password, nullptr)
                    .ok());
    std::string stored;
    ASSERT_TRUE(host.communityBackend().setHandle("Drummer", stored, nullptr).ok());
    // Each share holds its pool thread between its status polls until it is canceled and the share that waited
    // for a thread has been dropped (its outcome callback, which holds the token, is gone).
    auto token = std::make_shared<int>(0);
    // A weak pointer watches the token without keeping it alive. It expires once the last copy of
    // the third share's callback is destroyed.
    const std::weak_ptr<int> queued = token;
    std::atomic<int> waiting{0};
    host.setShareWait([&](std::uint64_t, const std::atomic<bool>* cancel) {
        // Counted from pool threads and read by the test thread, hence the atomic. The bound of
        // 24'000 rounds of 5 ms is two minutes.
        ++waiting;
        // The bound only keeps a broken run from hanging; a passing run leaves the loop long before it.
        for (int round = 0; round < 24'000 && cancel != nullptr && (!cancel->load() || !queued.expired()); ++round)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return false;
    });
    ShareJob job;
    job.path = test::SampleSet::everything(300).write("Dry kick.qub");
    bool called = false;
    host.share(job, {}, [&](ShareOutcome) { called = true; });
    host.share(job, {}, [&](ShareOutcome) { called = true; });
    // The token is moved into the callback, so the test keeps no owner that would stop it from
    // expiring.
    host.share(job, {}, [&, token = std::move(token)](ShareOutcome) { called = true; });
    // Two shares have reached the hook and occupy both pool threads, so the third is certain to be
    // queued; runningShares counts it all the same.
    ASSERT_TRUE(test::pumpUntil([&] { return waiting.load() == 2; }));
    EXPECT_EQ(host.runningShares(), 3u);
    // The queued share has to be dropped while the two others are still held: their hook returns
    // early only when it is canceled and the token is gone.
    host.shutdown();
    EXPECT_EQ(host.runningShares(), 0u);
    test::pumpPending();
    EXPECT_FALSE(called);
}

} // namespace
} // namespace bt6::core::store::community
