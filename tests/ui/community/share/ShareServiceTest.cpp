/*
 * Runs a ShareService against a loopback store and a presenter that only records, so a test can
 * press the sheet's own hooks and read back what was shown, sent or opened. The fixture fills one
 * Env with callbacks that write into its members, and tests adjust that Env before building a
 * service from it. Sends finish away from the message thread and report through the message loop,
 * so outcomes are awaited with pumpUntil instead of being read straight after a press. The host
 * and store belong to the fixture while the service is a local. That lets tests destroy a service
 * in the middle of a send and see what its successor picks up.
 */
#include "ui/community/share/ShareService.h"

#include "core/Paths.h"
#include "drums/Sets.h"
#include "format/SampleSet.h"
#include "store/host/StoreHost.h"
#include "support/LoopbackStore.h"
#include "support/MessageLoop.h"
#include "support/PrivateHome.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

namespace bt6::ui::community {
namespace {

namespace files = std::filesystem;
using logic::SheetStage;

// Returns the path of the written file; the tests compare it with the ledger's entries and with
// what the preview and editor callbacks receive.
std::string writeKit(const std::string& name)
{
    return test::SampleSet::kit().write(name);
}

/// Counts what the service would show; a close happens at once.
class CountingPresenter final : public SharePresenter {
public:
    Shown shown() const override { return now; }
    void showSheet(logic::ShareSheetModel& shownModel, ShareSheetHooks given) override
    {
        now = Shown::sheet;
        // A bare pointer into the service's session. close() leaves it and the hooks in place, so
        // read them only while that session lives.
        model = &shownModel;
        hooks = std::move(given);
        ++sheets;
    }
    void showFolderSheet(logic::FolderShareModel& shownModel, FolderShareHooks given) override
    {
        now = Shown::folderSheet;
        folderModel = &shownModel;
        folderHooks = std::move(given);
        // Both kinds of sheet add to the same counter, so a test can tell a newly opened sheet
        // from a refresh, which counts in refreshes.
        ++sheets;
    }
    // The last callback is dropped, so a test can accept through onAccept but has no way to press
    // cancel.
    void showEditorAsk(const std::string& text, std::function<void()> accept, std::function<void()>) override
    {
        now = Shown::otherCard;
        askText = text;
        onAccept = std::move(accept);
    }
    void refreshSheet() override { ++refreshes; }
    void closeLater() override { close(); }
    void close() override
    {
        // Set before onClosed runs, so a handler that asks shown() already finds nothing on
        // screen.
        now = Shown::nothing;
        // Empty until setOnClosed is called, and calling an empty std::function throws.
        if (onClosed)
            onClosed();
    }
    void setOnClosed(std::function<void()> action) override { onClosed = std::move(action); }

    Shown now = Shown::nothing;
    logic::ShareSheetModel* model = nullptr;
    ShareSheetHooks hooks;
    logic::FolderShareModel* folderModel = nullptr;
    FolderShareHooks folderHooks;
    int sheets = 0, refreshes = 0;
    std::string askText;
    std::function<void()> onAccept, onClosed;
};

// Joins a private home, a loopback store and a signed-out host. A test calls signIn() itself when
// it needs an account, which leaves the signed-out paths testable.
class ShareServiceTest : public ::testing::Test {
protected:
    static core::store::StoreSetup setupFor(const test::LoopbackService& service)
    {
        auto setup = test::loopbackStoreSetup(service);
        // Puts the store's data in the same app data folder where tests open shared-community.txt
        // to seed the ledger.
        setup.dataFolder = paths::appDataFolder().getFullPathName().toStdString();
        return setup;
    }

    void SetUp() override
    {
        test::startMessageThread();
        // Answers the wait between status polls at once, so a send takes no real waiting time.
        // Tests that need a send to stand still replace this with a wait that blocks.
        host.setShareWait([](std::uint64_t, const std::atomic<bool>*) { return true; });
        // The callbacks capture the fixture, which outlives the services because those are locals
        // of the test bodies.
        env.host = [this] { return &host; };
        env.layer = &presenter;
        env.askSignIn = [this] { ++signIns; };
        env.openInCommunity = [this](const std::string& id) { opened.push_back(id); };
        env.currentLaneSet = [this] { return lane; };
        env.openEditor = [this](const std::string& path, const std::vector<std::uint64_t>& uids, bool load) {
            edits.push_back({path, uids, load});
        };
        env.previewSample = [this](const std::string& path, std::int32_t art) { previews.emplace_back(path, art); };
        // Acts as a user who accepts the terms at once by running the action directly. Emptying
        // this callback stops a share before a session is made.
        env.showTerms = [](std::function<void()> action) { action(); };
        env.supportAddress = [] { return std::string("help@example.com"); };
        env.openLink = [this](const std::string& link) { links.push_back(link); };
    }

    // Signs in directly at the store and gives the account a handle. Without the handle,
    // sendWhenReady would wait in vain for HandleState::known.
    void signIn()
    {
        ASSERT_TRUE(
            store.storeAccount()
                .signIn(store.transport(), test::LoopbackService::email, test::LoopbackService::password, nullptr)
                .ok());
        std::string stored;
        ASSERT_TRUE(host.communityBackend().setHandle("Drummer", stored, nullptr).ok());
    }

    // The list holds pointers, so the returned reference stays with its session when a later share
    // makes the list grow. An index past the end throws through at().
    ShareService::Session& only(ShareService& service, std::size_t index = 0)
    {
        return *service.allSessions().at(index);
    }

    /// Waits for the sheet to be ready with its handle, ticks the rights box and presses SHARE.
    void sendWhenReady(ShareService::Session& session)
    {
        // The file's preparation and the handle arrive separately, so both have to be awaited
        // before a send can pass.
        ASSERT_TRUE(test::pumpUntil([&] {
            return session.model.stage == SheetStage::ready && session.model.handle.state == logic::HandleState::known;
        }));
        session.model.rightsConfirmed = true;
        ASSERT_TRUE(presenter.hooks.send);
        presenter.hooks.send();
        // Checked without pumping in between: the hook itself must move the stage to sending,
        // which is what makes a second press harmless.
        EXPECT_EQ(session.model.stage, SheetStage::sending);
    }

    std::size_t requestsTo(const std::string& word) const
    {
        std::size_t count = 0;
        // Matches by substring, so "upload" counts upload-reserve and upload-complete alike, while
        // "upload-complete" counts only itself.
        for (const auto& line : service.requests("api"))
            count += line.find("/community/" + word) != std::string::npos ? 1 : 0;
        return count;
    }

    std::vector<std::string> uploadsLeft(const ShareService& shares) const
    {
        std::vector<std::string> names;
        // directory_iterator throws on a missing folder, and the service may not have made it yet;
        // a missing folder counts as nothing left.
        if (files::exists(shares.uploadsFolder()))
            for (const auto& entry : files::directory_iterator(shares.uploadsFolder()))
                names.push_back(entry.path().filename().string());
        return names;
    }

    // One openEditor call: the file, the samples to point out, and whether the file must first be
    // loaded on the lane.
    struct Edit {
        std::string path;
        std::vector<std::uint64_t> uids;
        bool load;
    };

    // Members are built in this order and destroyed in reverse. The home must be in place before
    // setupFor asks for the app data folder, the store's setup needs the service, and the host
    // needs the store. Moving one above what it uses breaks the fixture.
    test::PrivateHome home;
    test::LoopbackService service;
    core::store::StoreHost store{setupFor(service)};
    cs::CommunityHost host{store};
    CountingPresenter presenter;
    ShareService::Env env;
    int signIns = 0;
    // The path loaded on the current lane and the lane's label. fixShare compares the first with
    // the shared file, and the second appears in the question put to the user.
    std::pair<std::string, std::string> lane{"", "KICK"};
    std::vector<std::string> opened, links;
    std::vector<Edit> edits;
    std::vector<std::pair<std::string, std::int32_t>> previews;
};

TEST_F(ShareServiceTest, ASignedOutUserIsAskedToSignInAndNothingOpens)
{
    ShareService shares(env);
    EXPECT_FALSE(shares.ready());
    shares.shareQub(writeKit("Kit.qub"));
    shares.shareNewVersion("abc", "Kit");
    // One request for each of the two entry points, a first share and a new version.
    EXPECT_EQ(signIns, 2);
    EXPECT_TRUE(shares.allSessions().empty());
    EXPECT_EQ(presenter.sheets, 0);

    signIn();
    // The user is signed in by now, so the absent terms callback is the only thing left that can
    // hold the share back.
    env.showTerms = {};
    ShareService withoutTerms(env);
    withoutTerms.shareQub(writeKit("Kit.qub"));
    EXPECT_TRUE(withoutTerms.allSessions().empty());
}

TEST_F(ShareServiceTest, AShareGoesLiveKeepsTheUsersFileAndGoesUpAgainAsANewVersion)
{
    signIn();
    const auto path = writeKit("Kit.qub");
    ShareService shares(env);
    ASSERT_TRUE(shares.ready());
    shares.shareQub(path);
    ASSERT_EQ(shares.allSessions().size(), 1u);
    // This reference is still used after the second share has added its own session.
    auto& first = only(shares);
    EXPECT_EQ(presenter.model, &first.model);
    EXPECT_EQ(first.model.folderName, files::path(path).parent_path().filename().string());

    // An articulation chip auditions; it loads nothing.
    ASSERT_TRUE(test::pumpUntil([&] { return first.model.stage == SheetStage::ready; }));
    presenter.hooks.previewArticulation(2);
    // The hook takes only an articulation; the service adds the path of the session's file.
    EXPECT_EQ(previews, (std::vector<std::pair<std::string, std::int32_t>>{{path, 2}}));
    EXPECT_TRUE(edits.empty());

    sendWhenReady(first);
    // Closed while sending: the outcome waits as a note.
    presenter.close();
    ASSERT_TRUE(test::pumpUntil([&] { return first.model.stage == SheetStage::live; }));
    const auto id = first.model.liveId();
    ASSERT_TRUE(cs::isCommunityId(id));
    EXPECT_FALSE(first.outcomeSeen);
    EXPECT_EQ(shares.statusPill().text, "IT'S LIVE");
    const auto notes = shares.takeNotes();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_FALSE(notes[0].failed);
    EXPECT_EQ(notes[0].communityId, id);
    EXPECT_EQ(notes[0].id, "share:1");
    // Taking the notes empties the list, so each outcome is announced once.
    EXPECT_TRUE(shares.takeNotes().empty());
    shares.openNote(notes[0]);
    EXPECT_EQ(opened, (std::vector<std::string>{id}));
    EXPECT_TRUE(uploadsLeft(shares).empty());

    // The same file again: the ledger ties it to the live share, so it goes up as its second version.
    shares.shareQub(path);
    auto& second = only(shares, 1);
    sendWhenReady(second);
    EXPECT_EQ(second.model.qubId, id);
    ASSERT_TRUE(test::pumpUntil([&] { return second.model.stage == SheetStage::live; }));
    EXPECT_EQ(second.model.outcome->version, 2u);
    // This sheet stayed open until the outcome came, so it counts as seen and leaves no note,
    // unlike the first share, which was closed while sending.
    EXPECT_TRUE(second.outcomeSeen);
    EXPECT_TRUE(shares.takeNotes().empty());
    // The ledger lies one level above the uploads folder. Two shares of the same file leave a
    // single path under the id.
    EXPECT_EQ(core::store::FileLedger(shares.uploadsFolder() + "/../shared-community.txt").pathsOf(id),
              (std::vector<std::string>{path}));
}

TEST_F(ShareServiceTest, StoreSamplesAreListedAndACopyWithoutThemIsSentOnce)
{
    signIn();
    // Replaces the verdict for one upload-complete only. The first send is refused for two places,
    // round robins 0 and 1 of articulation 1, group 1; the second send, of the stripped copy, gets
    // the loopback's ordinary answer.
    service.setFaults(R"({"verdict_upload-complete": {"times": 1, "answer": {"status": "success", "qub_id": "k1",
        "version": 1, "state": "refused", "refusal": {"code": "store_samples", "count": 2, "samples": [
        {"art": 1, "group": 1, "rr": 0, "library": "L", "qub": "x"}, {"art": 1, "group": 1, "rr": 1, "library": "L",
        "qub": "x"}]}}}})");
    const auto path = writeKit("Kit.qub");
    ShareService shares(env);
    shares.shareQub(path);
    auto& session = only(shares);
    sendWhenReady(session);
    ASSERT_TRUE(test::pumpUntil([&] { return session.model.storeMatch.has_value(); }));
    EXPECT_EQ(session.model.stage, SheetStage::storeSamples);
    EXPECT_EQ(session.model.storeMatch->sampleUids.size(), 3u); // with the room sample of the matched hits
    // The text speaks of the 2 refused samples, although 3 uids are taken out of the copy.
    EXPECT_EQ(session.model.excludedCountText(), "2 samples can't be shared");
    ASSERT_TRUE(session.model.canShareWithout());

    presenter.hooks.shareWithoutStoreSamples();
    // A second press while the copy is already on its way must start nothing.
    presenter.hooks.shareWithoutStoreSamples();
    ASSERT_TRUE(test::pumpUntil([&] { return session.model.stage == SheetStage::live; }));
    // Lets anything a doubled press might have queued come out before the requests are counted.
    test::pumpPending();
    // One for the refused send and one for the copy. A third would mean that both presses had gone
    // through.
    EXPECT_EQ(requestsTo("upload-complete"), 2u);
    EXPECT_EQ(session.removedSamples.size(), 3u);
    EXPECT_TRUE(session.copyPath.empty());
    EXPECT_TRUE(uploadsLeft(shares).empty());
    // The live id is tied to the user's own file and not to the temporary copy, so sharing that
    // file again finds its earlier share.
    EXPECT_EQ(
        core::store::FileLedger(shares.uploadsFolder() + "/../shared-community.txt").pathsOf(session.model.liveId()),
        (std::vector<std::string>{path}));
}

TEST_F(ShareServiceTest, ADuplicateNamesTheOriginalAndARefusalCanBeTriedAgain)
{
    signIn();
    // Published so the original can be looked up. The refusal below carries only its id and
    // handle; the name "Big Kick" has to come from this entry.
    service.publish("orig1", 1, "Orig.qub", std::vector<std::uint8_t>(10, 1), R"("name":"Big Kick")");
    service.setFaults(R"({"verdict_upload-complete": {"times": 1, "answer": {"status": "success", "qub_id": "k2",
        "version": 1, "state": "refused", "refusal": {"code": "duplicate", "original": {"id": "orig1",
        "handle": "Ana"}}}}})");
    ShareService shares(env);
    shares.shareQub(writeKit("Kit.qub"));
    auto& session = only(shares);
    sendWhenReady(session);
    // Waits for the name and not just for the stage, because the note can't be written in full
    // until the lookup has answered.
    ASSERT_TRUE(test::pumpUntil([&] { return !session.model.duplicateName.empty(); }));
    EXPECT_EQ(session.model.stage, SheetStage::duplicate);
    EXPECT_EQ(session.model.duplicateNote(), "This is the same as Big Kick by Ana");

    // Now the reservation itself fails, once, with status 400. That ends in a refusal that may be
    // tried again instead of in a duplicate.
    service.setFaults(R"({"verdict_upload-reserve": {"times": 1, "status": 400, "answer": {"message": "nope"}}})");
    session.model.retry();
    sendWhenReady(session);
    ASSERT_TRUE(test::pumpUntil([&] { return session.model.stage == SheetStage::refused; }));
    EXPECT_EQ(session.model.refusalAction, logic::RefusalAction::tryAgain);
    presenter.hooks.tryAgain();
    // Trying again only goes back to ready; the user still has to press SHARE.
    EXPECT_EQ(session.model.stage, SheetStage::ready);
}

TEST_F(ShareServiceTest, FixingAShareOpensTheEditorOrAsksFirst)
{
    const auto path = writeKit("Kit.qub");
    // The first path doesn't exist on disk. The service has to pass over it and settle on the
    // second, which the last path check below confirms.
    core::store::FileLedger(paths::appDataFolder().getChildFile("shared-community.txt").getFullPathName().toStdString())
        .setPaths("abc", {test::scratchPath("gone.qub"), path});
    ShareService shares(env);
    // Neither id has a ledger entry: one contains a hyphen, the other is 33 characters long. Both
    // calls must end without opening an editor.
    shares.fixShare("a-b", "Kit", std::nullopt);
    shares.fixShare(std::string(33, 'a'), "Kit", std::nullopt);
    EXPECT_TRUE(edits.empty());

    // The lane already holds the file, so the editor opens at once, without a question and without
    // loading.
    lane.first = path;
    shares.fixShare("abc", "Kit", std::nullopt);
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_FALSE(edits[0].load);

    // Another file is on the lane, and loading would replace it, so the service must ask first and
    // open the editor only on accept.
    lane.first = test::scratchPath("other.qub");
    cs::Refusal refusal;
    refusal.code = "store_samples";
    // Articulation 2, group 2, round robin 0. The service turns this place into the uid of a
    // sample in the file, and the single uid reaches the editor.
    refusal.samples = {{2, 2, 0, "L", "x"}};
    shares.fixShare("abc", "Kit", refusal);
    ASSERT_TRUE(test::pumpUntil([&] { return !presenter.askText.empty(); }));
    EXPECT_EQ(presenter.askText, "To edit it, Kit is loaded on the KICK lane.");
    presenter.onAccept();
    ASSERT_EQ(edits.size(), 2u);
    EXPECT_TRUE(edits[1].load);
    EXPECT_EQ(edits[1].path, path);
    EXPECT_EQ(edits[1].uids.size(), 1u);
}

TEST_F(ShareServiceTest, DetailsOfARemovedShareShowTheRemovedRefusal)
{
    signIn();
    const auto path = writeKit("Kit.qub");
    core::store::FileLedger(paths::appDataFolder().getChildFile("shared-community.txt").getFullPathName().toStdString())
        .setPaths("abc", {path});
    ShareService shares(env);
    // A live share has no refusal to show, so asking for its details opens no session.
    shares.showShareDetails("abc", "Kit", cs::ShareState::Live, std::nullopt);
    EXPECT_TRUE(shares.allSessions().empty());
    shares.showShareDetails("abc", "Kit", cs::ShareState::Removed, std::nullopt);
    ASSERT_EQ(shares.allSessions().size(), 1u);
    auto& session = only(shares);
    // The session carries no community id, so it isn't set up as a new version of the removed
    // share.
    EXPECT_EQ(session.model.qubId, "");
    ASSERT_TRUE(test::pumpUntil([&] { return session.model.stage == SheetStage::refused; }));
    EXPECT_EQ(session.model.refusalKind, 9);
    EXPECT_TRUE(session.outcomeSeen);
    // The substring match covers every upload request, so this shows that the sheet opened without
    // sending anything.
    EXPECT_EQ(requestsTo("upload"), 0u);
}

TEST_F(ShareServiceTest, TheFirstTickSweepsCopiesOlderThanAnHour)
{
    ShareService shares(env);
    files::create_directories(shares.uploadsFolder());
    // Read once, so all the ages count from the same moment. At 59 and 61 minutes, the files keep
    // a minute's distance from the one-hour limit however slowly the test runs.
    const auto now = juce::Time::getCurrentTime();
    struct Copy {
        const char* name;
        int ageMinutes;
        bool stays;
    };
    // Age and name must both fit. The without- copy goes at 61 minutes and stays at 59, and an
    // id-and-version copy goes at 61; a .part file and an unrelated name stay although they are
    // older than an hour.
    const std::vector<Copy> copies{{"without-19a.qub", 61, false},
                                   {"without-19b.qub", 59, true},
                                   {"abc123-v2.qub", 61, false},
                                   {"abc123-v2.qub.part", 61, true},
                                   {"notes.qub", 120, true}};
    for (const auto& copy : copies) {
        const juce::File file(juce::String(shares.uploadsFolder()) + "/" + copy.name);
        ASSERT_TRUE(file.replaceWithText("x"));
        file.setLastModificationTime(now - juce::RelativeTime::minutes(copy.ageMinutes));
    }
    shares.tick();
    for (const auto& copy : copies)
        EXPECT_EQ(files::exists(shares.uploadsFolder() + "/" + copy.name), copy.stays) << copy.name;
}

TEST_F(ShareServiceTest, ClosingWhilePreparingAndSendingCallsNothingBack)
{
    signIn();
    {
        ShareService shares(env);
        // The service is destroyed right after this, while the file is still being prepared, and
        // its destructor must take the sheet down.
        shares.shareQub(writeKit("Kit.qub"));
        EXPECT_EQ(presenter.now, SharePresenter::Shown::sheet);
    }
    EXPECT_EQ(presenter.now, SharePresenter::Shown::nothing);
    // Delivers what the preparation may have posted; a callback that still reached for the
    // destroyed service would show up here.
    test::pumpPending();
    {
        ShareService shares(env);
        shares.shareQub(writeKit("Kit.qub"));
        sendWhenReady(only(shares));
    }
    // The send belongs to the host and runs on after its service has gone. It has to finish before
    // the last messages are pumped.
    ASSERT_TRUE(test::pumpUntil([&] { return host.runningShares() == 0; }));
    test::pumpPending();
}

TEST_F(ShareServiceTest, AFolderShareOpensItsSheetAuditionsFilesAndSendsFromIt)
{
    signIn();
    // The x is only there to be cut off: parent_path() leaves the Snares folder, whose name
    // becomes the name of the share.
    const auto folder = files::path(test::scratchPath("Snares/x")).parent_path();
    std::vector<float> hit(4000);
    // A short decaying tone, so the file holds something like a drum hit: about 490 Hz at 44100
    // samples a second, falling to roughly a third every 700 samples, or 16 ms.
    for (std::size_t i = 0; i < hit.size(); ++i)
        hit[i] = 0.5f * std::sin(0.07f * static_cast<float>(i)) * std::exp(-static_cast<float>(i) / 700.0f);
    drums::writeWav((folder / "snare 1.wav").string(), hit, 44100, 16);
    std::vector<std::string> auditioned;
    // Set before the service is built from env. The list it fills is declared earlier, so it
    // outlives the service.
    env.previewFile = [&](const std::string& path) { auditioned.push_back(path); };
    ShareService shares(env);
    shares.shareFolder(folder.string());
    ASSERT_EQ(presenter.now, SharePresenter::Shown::folderSheet);
    ASSERT_NE(presenter.folderModel, nullptr);
    auto& model = *presenter.folderModel;
    // The members appear first and are read afterwards, and the handle arrives on its own; sharing
    // needs all three.
    ASSERT_TRUE(test::pumpUntil([&] {
        return !model.members.empty() && !model.hasPendingReads() && model.handle.state == logic::HandleState::known;
    }));
    EXPECT_EQ(model.name, "Snares");
    EXPECT_EQ(model.drum, "snare");

    presenter.folderHooks.previewFile(model.members[0].path);
    EXPECT_EQ(auditioned, std::vector<std::string>{model.members[0].path});
    EXPECT_TRUE(edits.empty()); // nothing is loaded anywhere

    model.rightsConfirmed = true;
    presenter.folderHooks.shareAll();
    EXPECT_EQ(model.stage, logic::FolderStage::running);
    EXPECT_EQ(shares.statusLine()->text, "SHARING FOLDER · 0 OF 1");
    ASSERT_TRUE(test::pumpUntil([&] { return model.stage == logic::FolderStage::done; }));
    EXPECT_GT(presenter.refreshes, 0);
    shares.shareFolder(folder.string()); // a finished share gives way to a new one
    EXPECT_EQ(presenter.sheets, 2);
}

TEST_F(ShareServiceTest, AFolderShareClosedMidSendCarriesOnInTheNextService)
{
    signIn();
    const auto folder = files::path(test::scratchPath("Toms/x")).parent_path();
    for (int i = 1; i <= 4; ++i) {
        std::vector<float> hit(3000);
        // The factor i gives each file its own pitch, from about 70 Hz for the first to 280 Hz for
        // the fourth, so no two members hold the same audio.
        for (std::size_t j = 0; j < hit.size(); ++j)
            hit[j] = 0.5f * std::sin(0.01f * static_cast<float>(i * j)) * std::exp(-static_cast<float>(j) / 600.0f);
        drums::writeWav((folder / ("tom " + std::to_string(i) + ".wav")).string(), hit, 44100, 16);
    }
    // The first members stand still in their status polls until the first service has gone.
    std::atomic<bool> released{false};
    // Blocks until released, but also ends on cancel, so a cancelled send doesn't hang.
    host.setShareWait([&released](std::uint64_t, const std::atomic<bool>* cancel) {
        while (!released.load() && (cancel == nullptr || !cancel->load()))
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return true;
    });
    std::string savedRun;
    {
        ShareService shares(env);
        // Copied out now, because the path is needed after this service has been destroyed.
        savedRun = shares.folderShare().folderSharePath();
        shares.shareFolder(folder.string());
        ASSERT_NE(presenter.folderModel, nullptr);
        auto& model = *presenter.folderModel;
        ASSERT_TRUE(test::pumpUntil([&] {
            return model.members.size() == 4 && !model.hasPendingReads() &&
                   model.handle.state == logic::HandleState::known;
        }));
        model.rightsConfirmed = true;
        presenter.folderHooks.shareAll();
        // Two of the four members are under way and the other two wait, which is the state the
        // next service has to inherit.
        ASSERT_TRUE(test::pumpUntil([&] { return model.stateCounts().working == 2 && host.runningShares() == 2; }));
    } // the editor closes with two members on their way
    EXPECT_EQ(presenter.now, SharePresenter::Shown::nothing);
    // The owner pointer must be cleared when the service goes, or the next one would find the run
    // still claimed. The saved run stays on disk because members are unfinished.
    EXPECT_EQ(folderShareOwner().load(), nullptr);
    ASSERT_TRUE(files::exists(savedRun));

    ShareService later(env);
    // Nobody calls shareFolder here: the new service finds the saved run by itself.
    ASSERT_TRUE(test::pumpUntil([&] { return later.folderShare().run() != nullptr; }));
    // Several ticks give the service repeated chances to start a member too early.
    for (int tick = 0; tick < 3; ++tick)
        later.folderShare().tick();
    test::pumpPending();
    {
        // The two members still on their way are not started again beside themselves, and hold the other two back.
        const auto counts = later.folderShare().run()->model.stateCounts();
        const auto& members = later.folderShare().run()->model.members;
        EXPECT_EQ(counts.working, 2u);
        EXPECT_EQ(std::ranges::count(members, logic::MemberState::converting, &logic::FolderMember::state), 0);
        EXPECT_EQ(host.runningShares(), 2u);
    }
    released = true;
    // The run is fetched afresh at each check and may be null.
    ASSERT_TRUE(test::pumpUntil([&] {
        const auto* run = later.folderShare().run();
        return run != nullptr && !run->active;
    }));
    const auto& model = later.folderShare().run()->model;
    EXPECT_EQ(model.stateCounts().done, 4u);
    // A finished run removes its saved file and gives up ownership, so no later service takes it
    // up again.
    EXPECT_FALSE(files::exists(savedRun));
    EXPECT_EQ(folderShareOwner().load(), nullptr);
    // It ended with no sheet on screen: its pill stands, and opening it shows the folder's sheet.
    EXPECT_EQ(later.statusPill().text, "FOLDER SHARED · 4 LIVE");
    later.showShareProgress();
    EXPECT_EQ(presenter.now, SharePresenter::Shown::folderSheet);
    EXPECT_EQ(presenter.folderModel, &model);
    // The wait callback holds a reference to released, a local of this test, so no share may still
    // be running when the test returns.
    ASSERT_TRUE(test::pumpUntil([&] { return host.runningShares() == 0; }));
    test::pumpPending();
}

TEST_F(ShareServiceTest, AFolderShareWhoseHostWentMidSendSendsThoseMembersAgain)
{
    signIn();
    const auto folder = files::path(test::scratchPath("Rides/x")).parent_path();
    for (int i = 1; i <= 2; ++i)
        drums::writeWav((folder / ("ride " + std::to_string(i) + ".wav")).string(),
                        std::vector<float>(3000, 0.1f * static_cast<float>(i)), 44100, 16);
    // The members stand still in their status polls until their host shuts down and cancels them.
    host.setShareWait([](std::uint64_t, const std::atomic<bool>* cancel) {
        // Only a cancel ends this wait, so the sends can't finish before the host shuts down.
        while (cancel == nullptr || !cancel->load())
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return true;
    });
    {
        ShareService shares(env);
        shares.shareFolder(folder.string());
        ASSERT_NE(presenter.folderModel, nullptr);
        auto& model = *presenter.folderModel;
        ASSERT_TRUE(test::pumpUntil([&] {
            return model.members.size() == 2 && !model.hasPendingReads() &&
                   model.handle.state == logic::HandleState::known;
        }));
        model.rightsConfirmed = true;
        presenter.folderHooks.shareAll();
        ASSERT_TRUE(test::pumpUntil([&] { return host.runningShares() == 2; }));
    }
    host.shutdown(); // as the editor's own host goes with it: its shares end and never report

    // Stands in for the host of a reopened editor. It uses the same store, so the account and the
    // saved run are still there.
    cs::CommunityHost next{store};
    next.setShareWait([](std::uint64_t, const std::atomic<bool>*) { return true; });
    // Swapped before the next service is built, because the old host has been shut down.
    env.host = [&next] { return &next; };
    {
        ShareService later(env);
        // The old sends can't report any more, so the new service has to send both members again
        // for the run to end.
        ASSERT_TRUE(test::pumpUntil([&] {
            const auto* run = later.folderShare().run();
            return run != nullptr && !run->active;
        }));
        EXPECT_EQ(later.folderShare().run()->model.stateCounts().done, 2u);
    }
    // Called after the inner block has destroyed the service, so none is left using this host.
    next.shutdown();
}

} // namespace
} // namespace bt6::ui::community
