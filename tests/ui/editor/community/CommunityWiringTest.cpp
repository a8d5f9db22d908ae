/*
 * Runs the community wiring of a real editor against a loopback store service, from the first
 * availability probe to downloads, shares and closing. Requests are answered asynchronously, so
 * the tests pump messages until a result shows, and some results reach the editor's own state at
 * the next wiring tick. Most actions go in through the hooks and callbacks that the library page
 * itself uses. A wiring is told editorClosing before it is destroyed, and several tests check what
 * that call leaves behind.
 */
#include "ui/editor/community/CommunityWiring.h"
#include "drums/Sets.h"
#include "library/folders/LibraryFolders.h"
#include "sources/preview/AuditionWindow.h"
#include "sources/preview/PreviewPlayer.h"
#include "store/community/CommunityCopy.h"
#include "store/host/StoreHost.h"
#include "ui/community/LibraryCommunity.h"
#include "ui/community/share/FolderShareSheet.h"
#include "ui/community/share/ShareSheet.h"
#include "ui/editor/community/CommunityAvailability.h"
#include "ui/shell/pages/LibraryPage.h"

#include "support/LoopbackStore.h"
#include "support/ManualClock.h"
#include "ui/editor/EditorRig.h"

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <thread>

namespace bt6::test {
namespace {

namespace files = std::filesystem;
using namespace core::store;
using ui::community::logic::SheetStage;
using ui::editor::CommunityAvailability;

std::vector<std::uint8_t> starterSnare()
{
    std::ifstream in(buildPath("Brontal 6.vst3/Contents/Resources/Qub Files/Snare Drums/Starter Snare.qub"),
                     std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Counts the logged api requests that name the catalog, which is how the tests tell one probe from
// two.
std::size_t catalogRequests(const LoopbackService& service)
{
    std::size_t count = 0;
    for (const auto& line : service.requests("api"))
        if (line.find("community/catalog") != std::string::npos)
            ++count;
    return count;
}

std::vector<std::string> lanePaths(const Loadout& loadout)
{
    std::vector<std::string> paths;
    for (int lane = 0; lane < core::laneCount; ++lane)
        paths.push_back(loadout.sets.path(lane));
    return paths;
}

class CommunityWiringTest : public EditorRig {
protected:
    explicit CommunityWiringTest(const core::Clock& clock = core::systemClock()) : EditorRig(clock)
    {
        // The availability is shared by all wirings in the process and outlives the editor, so a
        // value left by an earlier test would keep this one from probing.
        ui::editor::communityAvailability() = CommunityAvailability::unknown;
        // The library counts as showing when it is visible inside a desktop window, so the editor
        // gets a window here and gives it up in the destructor.
        editor.addToDesktop(juce::ComponentPeer::windowIsTemporary);
        editor.setVisible(true);
        shell.selectView(ui::shell::ViewId::Library);
    }

    ~CommunityWiringTest() override { editor.removeFromDesktop(); }

    ui::library::LibraryView& view()
    {
        return shell.workspace.page<ui::shell::LibraryPage>(ui::shell::ViewId::Library)->libraryView;
    }

    // Declared before the store, whose setup is made from it, so the service is also still there
    // while the store is destroyed.
    LoopbackService service;
    StoreHost store{loopbackStoreSetup(service)};
};

TEST_F(CommunityWiringTest, OneProbePerAppearanceMakesTheCommunityAvailable)
{
    ui::editor::CommunityWiring wiring(editor.context(), editor.libraryServices(), store);
    ASSERT_TRUE(pumpUntil([&] { return view().isShowing(); }, 10000));
    wiring.tick(false);
    wiring.tick(false);
    ASSERT_TRUE(pumpUntil([] { return ui::editor::communityAvailability() == CommunityAvailability::available; }));
    EXPECT_EQ(catalogRequests(service), 1u) << "a second tick while probing sends nothing";
    // The answer has changed the shared availability; this tick passes it on to the view, without
    // a new request.
    wiring.tick(false);
    EXPECT_TRUE(view().isCommunityAvailable());
    EXPECT_EQ(catalogRequests(service), 1u);
    wiring.editorClosing();
}

TEST_F(CommunityWiringTest, AProbeLeftUnansweredByAClosedEditorIsAskedAgainByTheNext)
{
    // The stall applies once: the first editor's probe uses it up, and the next editor's probe
    // gets its answer.
    service.setFaults(R"({"stall": {"seconds": 30, "times": 1}})");
    ASSERT_TRUE(pumpUntil([&] { return view().isShowing(); }, 10000));
    {
        ui::editor::CommunityWiring first(editor.context(), editor.libraryServices(), store);
        first.tick(false);
        // Waits until the request has reached the service, so that the single stall is spent on
        // this probe and not on the next one.
        ASSERT_TRUE(pumpUntil([&] { return catalogRequests(service) == 1; }));
        ASSERT_EQ(ui::editor::communityAvailability(), CommunityAvailability::probing);
        first.editorClosing();
    }
    // Had the state stayed at probing, the next wiring would wait for an answer that nobody is
    // left to receive.
    EXPECT_EQ(ui::editor::communityAvailability(), CommunityAvailability::unknown);

    ui::editor::CommunityWiring next(editor.context(), editor.libraryServices(), store);
    next.tick(false);
    EXPECT_TRUE(pumpUntil([] { return ui::editor::communityAvailability() == CommunityAvailability::available; }));
    EXPECT_EQ(catalogRequests(service), 2u);
    next.editorClosing();
}

TEST_F(CommunityWiringTest, AGetLandsInTheLedgerAndItsFileLoadsIntoALane)
{
    const auto recorded = scratchPath("recorded.qub");
    files::copy_file(buildPath("Brontal 6.vst3/Contents/Resources/Qub Files/Snare Drums/Starter Snare.qub"),
        scratchPath("plain.qub"));
    // The published file carries its own community record with id snare7 and version 1, which
    // localVersion reads back further down.
    ASSERT_TRUE(fmt::community::writeCommunityCopy(scratchPath("plain.qub"), recorded, {"snare7", "Drummer", 1, 0, {}},
        {}, {}));
    std::ifstream recordedIn(recorded, std::ios::binary);
    service.publish("snare7", 1, "Shared Snare.qub", {std::istreambuf_iterator<char>(recordedIn), {}},
        R"("name":"Shared Snare","drum":"snare")");
    ASSERT_TRUE(store.storeAccount()
                    .signIn(store.transport(), LoopbackService::email, LoopbackService::password, nullptr)
                    .ok());
    ui::editor::CommunityWiring wiring(editor.context(), editor.libraryServices(), store);
    auto& hooks = wiring.libraryCommunity()->communityPane().hooks();
    ASSERT_TRUE(hooks.account != nullptr && hooks.downloads != nullptr && hooks.lanes != nullptr);
    ASSERT_TRUE(hooks.account->isSignedIn());
    auto& downloads = *hooks.downloads;
    // A malformed id is refused at once by the return value, with no download started.
    EXPECT_EQ(downloads.getQub("bad id!"), ui::community::logic::GetAnswer::badId);
    ASSERT_EQ(downloads.getQub("snare7"), ui::community::logic::GetAnswer::started);
    ASSERT_TRUE(pumpUntil([&] { return downloads.downloadView("snare7").state == 5; }));
    // A finished download is not yet in the ledger's list of local ids; ticks bring it there, so
    // the loop ticks while it waits.
    ASSERT_TRUE(pumpUntil([&] {
        wiring.tick(false);
        return downloads.localQubIds().count("snare7") == 1;
    }));
    const auto path = downloads.localPathOf("snare7");
    EXPECT_TRUE(juce::File(path).existsAsFile());
    // A copy replaced within the same second (an update) is read again: its version follows the new file.
    const auto second = std::chrono::floor<std::chrono::seconds>(files::last_write_time(path));
    // Both write times fall in the same whole second, 100 ms and 600 ms into it, so a check that
    // compared whole seconds would take the new file for the old one and still answer version 1.
    files::last_write_time(path, second + std::chrono::milliseconds(100));
    EXPECT_EQ(downloads.localVersion("snare7"), std::optional<std::uint64_t>(1));
    // The temporary stream closes at the end of this statement, before the write time is set
    // below; a later flush would overwrite that time. The buffer behind data() is a temporary too
    // and lives just as long.
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(starterSnare().data()),
               static_cast<std::streamsize>(starterSnare().size()));
    files::last_write_time(path, second + std::chrono::milliseconds(600));
    EXPECT_EQ(downloads.localVersion("snare7"), std::optional<std::uint64_t>(0)) << "the new file records no version";

    keepScoutOff(core::Lane::Kick);
    // A snare goes into the kick lane here: the hook loads the path it is given into the lane it
    // is given, whatever the drum.
    hooks.lanes->loadIntoLane(core::Lane::Kick, path);
    EXPECT_TRUE(comesToPlay(path, core::Lane::Kick));
    wiring.editorClosing();
}

TEST_F(CommunityWiringTest, MySharesReachesTheServiceThroughThePanesHooks)
{
    namespace cs = core::store::community;
    ASSERT_TRUE(store.storeAccount()
                    .signIn(store.transport(), LoopbackService::email, LoopbackService::password, nullptr)
                    .ok());
    ui::editor::CommunityWiring wiring(editor.context(), editor.libraryServices(), store);
    auto& pane = wiring.libraryCommunity()->communityPane();
    ASSERT_NE(pane.hooks().myShares, nullptr);
    auto& requests = *pane.hooks().myShares;

    std::optional<cs::CommunityStatus> saved;
    std::string stored;
    // The callbacks write to locals of this test by reference, so each request is waited for
    // before the next step.
    requests.setHandle("Drummer", [&](cs::CommunityStatus status, std::string handle) {
        saved = status;
        stored = handle;
    });
    ASSERT_TRUE(pumpUntil([&] { return saved.has_value(); }));
    EXPECT_TRUE(saved->ok());
    std::optional<cs::MineAnswer> mine;
    requests.fetchMine([&](cs::CommunityStatus status, cs::MineAnswer answer) {
        // A failed answer leaves mine empty, so the wait below runs out and the test fails there
        // instead of reading an empty answer.
        if (status.ok())
            mine = std::move(answer);
    });
    ASSERT_TRUE(pumpUntil([&] { return mine.has_value(); }));
    EXPECT_EQ(mine->handle, "Drummer");
    std::optional<cs::CommunityStatus> unshared;
    requests.unshare("nosuchset", [&](cs::CommunityStatus status) { unshared = status; });
    ASSERT_TRUE(pumpUntil([&] { return unshared.has_value(); }));
    // An unknown id still calls back, with a failure code, so a caller can rely on hearing the
    // outcome.
    EXPECT_EQ(unshared->code, cs::CommunityStatus::Code::NotFound);

    pane.openMyShares();
    EXPECT_TRUE(pane.showsMyShares());
    EXPECT_TRUE(pane.isCovered());
    wiring.editorClosing();
}

TEST_F(CommunityWiringTest, ShareAQubOpensTheChooserInUserQubsEvenForANewUser)
{
    ASSERT_TRUE(store.storeAccount()
                    .signIn(store.transport(), LoopbackService::email, LoopbackService::password, nullptr)
                    .ok());
    shell.viewState.setCommunityTermsAgreed(1);
    ui::editor::CommunityWiring wiring(editor.context(), editor.libraryServices(), store);
    const auto userQubs = lib::userQubsFolder();
    // Removes the folder if there is one, to reach the state of a user who has never saved a qub;
    // the share action then has to create it before it opens the chooser.
    ASSERT_TRUE(!userQubs.exists() || userQubs.deleteRecursively());
    ASSERT_NE(wiring.libraryCommunity()->communityPane().hooks().sharing, nullptr);
    wiring.libraryCommunity()->communityPane().hooks().sharing->shareQub();
    pumpPending();
    ASSERT_TRUE(choosers.request.has_value());
    EXPECT_EQ(choosers.request->start, userQubs);
    EXPECT_TRUE(userQubs.isDirectory()) << "a chooser given a missing folder opens in its parent";
    // An empty answer picks no file and settles the open request before the editor closes.
    choosers.answer({});
    wiring.editorClosing();
}

TEST_F(CommunityWiringTest, ClosingWithRequestsInFlightCallsNoneBack)
{
    service.setFaults(R"({"stall": {"seconds": 30}})");
    // Lives outside the inner block, so that a callback arriving after the wiring is gone would
    // still write to a valid variable and be noticed.
    bool answered = false;
    {
        ui::editor::CommunityWiring wiring(editor.context(), editor.libraryServices(), store);
        auto* catalog = wiring.libraryCommunity()->communityPane().hooks().catalog;
        ASSERT_NE(catalog, nullptr);
        for (int i = 0; i < 3; ++i)
            catalog->fetchCatalog({}, [&](auto, auto) { answered = true; });
        // At least one request must have reached the service, or closing would have nothing in
        // flight to give up.
        ASSERT_TRUE(pumpUntil([&] { return !service.requests("api").empty(); }));
        wiring.editorClosing();
    }
    // Runs messages that were queued before the wiring went, which is where a late callback would
    // show.
    pumpPending();
    EXPECT_FALSE(answered);
}

TEST_F(CommunityWiringTest, ARankedRowSharesItsFileAChipAuditionsAndTheClosedSheetLeavesANote)
{
    ASSERT_TRUE(store.storeAccount()
                    .signIn(store.transport(), LoopbackService::email, LoopbackService::password, nullptr)
                    .ok());
    const auto path = scratchPath("Starter Snare.qub");
    files::copy_file(buildPath("Brontal 6.vst3/Contents/Resources/Qub Files/Snare Drums/Starter Snare.qub"), path);
    shell.viewState.setCommunityTermsAgreed(1);
    keepScoutOff(core::Lane::Snare);
    const auto lanesBefore = lanePaths(loadout);

    ui::editor::CommunityWiring wiring(editor.context(), editor.libraryServices(), store);
    std::string stored;
    ASSERT_TRUE(wiring.communityHost()->communityBackend().setHandle("Drummer", stored, nullptr).ok());
    // The share stops before its status poll until the sheet is closed.
    std::atomic<bool> closed{false};
    // Called on the share's own thread, as it blocks while this test goes on; hence the atomic
    // flag. Returning true lets the share go on to its poll. The cancel flag also ends the loop,
    // so a closing editor is not held up.
    wiring.communityHost()->setShareWait([&closed](std::uint64_t, const std::atomic<bool>* cancel) {
        while (!closed.load() && (cancel == nullptr || !cancel->load()))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return true;
    });
    ASSERT_TRUE(view().rankedList.onShareQub);
    view().rankedList.onShareQub(juce::File(path));

    auto* sheet = dynamic_cast<ui::community::ShareSheet*>(shell.shareLayer.currentCard());
    ASSERT_NE(sheet, nullptr);
    // The session belongs to the sharing service and not to the sheet, so it can still be followed
    // after the sheet is closed.
    auto& session = *wiring.sharing()->service().allSessions().at(0);
    // Two things load independently, the file and the user's handle, and sharing needs both.
    ASSERT_TRUE(pumpUntil([&] {
        return session.model.stage == SheetStage::ready &&
               session.model.handle.state == ui::community::logic::HandleState::known;
    }));
    ASSERT_FALSE(sheet->articulationChips().empty());
    sheet->articulationChips()[0]->triggerClick();
    pumpPending();
    EXPECT_NE(processor->previewPlayer().playhead().clip, nullptr);
    // An audition goes through the preview player and must leave the sets loaded in the lanes as
    // they were.
    EXPECT_EQ(lanePaths(loadout), lanesBefore);

    // Set directly on the model, behind the sheet's back, so refresh has to run before the button
    // is clicked.
    session.model.rightsConfirmed = true;
    sheet->refresh();
    sheet->shareButton().triggerClick();
    pumpPending();
    EXPECT_EQ(session.model.stage, SheetStage::sending);
    shell.shareLayer.close();
    // Released after the sheet has closed, so the share goes live with no sheet showing; that is
    // the case that leaves a note.
    closed = true;
    ASSERT_TRUE(pumpUntil([&] { return session.model.stage == SheetStage::live; }));
    // The note waits with the sharing side until a tick moves it into the upkeep's queue.
    wiring.tick(false);
    ASSERT_EQ(wiring.upkeep().liveNotes.size(), 1u);
    EXPECT_EQ(wiring.upkeep().liveNotes[0].communityId, session.model.liveId());
    wiring.editorClosing();
}

/// The test plays the part of the audio thread, which renders every few milliseconds, however long the message thread
/// takes over a click. Its processor's clock stands still, so the blocks that it renders around a click are as close
/// together as a sound card's, however slow the machine.
struct StillClock {
    ManualClock clock;
};

// StillClock comes first among the bases because bases are built in order: the clock must exist
// before CommunityWiringTest takes a reference to it, and it is destroyed after it.
class FolderPreviewTest : private StillClock, public CommunityWiringTest {
protected:
    FolderPreviewTest() : CommunityWiringTest(clock) {}
};

TEST_F(FolderPreviewTest, AFolderRowsPlayButtonIsHeardWithoutTouchingTheLanesAndAPipeIsLeftOut)
{
    ASSERT_TRUE(store.storeAccount()
                    .signIn(store.transport(), LoopbackService::email, LoopbackService::password, nullptr)
                    .ok());
    shell.viewState.setCommunityTermsAgreed(1);
    // Only the parent of this path is used; no file named x is written, as it would not belong in
    // the listing.
    const auto folder = files::path(scratchPath("Hits/x")).parent_path();
    std::vector<float> hit(6000);
    // A decaying sine of about 351 Hz (0.05 x 44100 / 2π) that lasts 6000 frames, or 136 ms. It
    // starts near 0.7 and is down to about 2% of that at the end.
    for (std::size_t i = 0; i < hit.size(); ++i)
        hit[i] = 0.7f * std::sin(0.05f * static_cast<float>(i)) * std::exp(-static_cast<float>(i) / 1500.0f);
    drums::writeWav((folder / "kick 1.wav").string(), hit, 44100, 16);
    ASSERT_EQ(mkfifo((folder / "kick.wav").c_str(), 0600), 0); // a reader of it would wait for good
    for (int lane = 0; lane < core::laneCount; ++lane)
        keepScoutOff(lane);
    const auto lanesBefore = lanePaths(loadout);

    ui::editor::CommunityWiring wiring(editor.context(), editor.libraryServices(), store);
    ASSERT_TRUE(view().fileBrowser.onShareFolder);
    view().fileBrowser.onShareFolder(juce::File(folder.string()));
    auto* sheet = dynamic_cast<ui::community::FolderShareSheet*>(shell.shareLayer.currentCard());
    ASSERT_NE(sheet, nullptr);
    const auto& model = sheet->shownModel();
    ASSERT_TRUE(pumpUntil([&] { return !model.members.empty() && !model.hasPendingReads(); }));
    // Two names in the folder end in .wav, but the pipe is not a regular file and must not become
    // a member.
    ASSERT_EQ(model.members.size(), 1u);
    EXPECT_EQ(model.members[0].rel, "kick 1.wav");

    // The audio runs: a sound asked for while it stands still is dropped.
    auto& player = processor->previewPlayer();
    std::vector<float> left(4096), right(4096);
    player.render(left, right, 44100.0, sources::steadyNowNs(processor->context().clock));
    auto& rows = sheet->filesView();
    // The click point comes from the column layout at the view's present width, so the test does
    // not depend on fixed pixels.
    click(rows, ui::community::FolderRowsView::columnsFor(rows.getWidth(), 0).play.getCentre());
    pumpPending();
    ASSERT_NE(player.playhead().clip, nullptr);
    // Cleared so that the peak below can come from the second render alone; the right channel is
    // not measured.
    std::fill(left.begin(), left.end(), 0.0f);
    player.render(left, right, 44100.0, sources::steadyNowNs(processor->context().clock));
    float peak = 0.0f;
    for (float v : left)
        peak = std::max(peak, std::abs(v));
    // The block of 4096 frames covers the loud start of the hit, whose first crest, near frame 31,
    // is about 0.69 in the file.
    EXPECT_GT(peak, 0.1f);
    EXPECT_EQ(lanePaths(loadout), lanesBefore);
    wiring.editorClosing();
}

TEST_F(CommunityWiringTest, ClosingTheEditorMidShareEndsTheShareAndItsSheet)
{
    ASSERT_TRUE(store.storeAccount()
                    .signIn(store.transport(), LoopbackService::email, LoopbackService::password, nullptr)
                    .ok());
    shell.viewState.setCommunityTermsAgreed(1);
    const auto path = scratchPath("Starter Snare.qub");
    files::copy_file(buildPath("Brontal 6.vst3/Contents/Resources/Qub Files/Snare Drums/Starter Snare.qub"), path);
    ui::editor::CommunityWiring wiring(editor.context(), editor.libraryServices(), store);
    std::string stored;
    ASSERT_TRUE(wiring.communityHost()->communityBackend().setHandle("Drummer", stored, nullptr).ok());
    // The share waits between its status polls until the editor closes.
    wiring.communityHost()->setShareWait([](std::uint64_t, const std::atomic<bool>* cancel) {
        while (cancel != nullptr && !cancel->load())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return false;
    });
    view().rankedList.onShareQub(juce::File(path));
    auto& session = *wiring.sharing()->service().allSessions().at(0);
    ASSERT_TRUE(pumpUntil([&] {
        return session.model.stage == SheetStage::ready
            && session.model.handle.state == ui::community::logic::HandleState::known;
    }));
    session.model.rightsConfirmed = true;
    // The cast to a reference throws if another card is showing, which fails the test before
    // anything is clicked.
    auto& sheet = dynamic_cast<ui::community::ShareSheet&>(*shell.shareLayer.currentCard());
    sheet.refresh();
    sheet.shareButton().triggerClick();
    // The click only starts the share; waiting for the count makes sure that closing meets a
    // running one.
    ASSERT_TRUE(pumpUntil([&] { return wiring.communityHost()->runningShares() == 1; }));
    wiring.editorClosing();
    // From here on session and sheet must not be touched, since closing has ended the sharing that
    // they belong to.
    EXPECT_EQ(wiring.sharing(), nullptr);
    EXPECT_EQ(shell.shareLayer.currentCard(), nullptr);
    // Checked without pumping first: editorClosing itself has to see the share ended before it
    // returns.
    EXPECT_EQ(wiring.communityHost()->runningShares(), 0u);
    // Lets leftover messages run while the wiring still exists; one that reached for the closed
    // sheet or session would fail here.
    pumpPending();
}

} // namespace
} // namespace bt6::test
