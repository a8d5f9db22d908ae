/*
 * Runs a complete editor against a store served on the loopback interface and checks what the user
 * sees, what lands on disk and what the ledger lists. The fixture fills the service and saves its
 * addresses to the user settings before the processor and editor are built, so that order of
 * construction matters. The tests then click real controls and wait with `tickUntil`, which drives
 * the editor's timer by hand while transfers run elsewhere. Outcomes are read from the banner, the
 * download queue, the ledger file and the service's request log.
 */
#include "drums/Sets.h"
#include "library/folders/LibraryFolders.h"
#include "library/index/Fingerprint.h"
#include "library/settings/UiSettings.h"
#include "store/FileLedger.h"
#include "store/host/StoreHost.h"
#include "store/update/UpdateChecker6.h"
#include "support/LoopbackService.h"
#include "support/ManualClock.h"
#include "ui/edit/samples/SamplePane.h"
#include "ui/editor/EditorRig.h"
#include "ui/shell/pages/EditPage.h"
#include "ui/shell/pages/LibraryPage.h"
#include "ui/store/StorePage.h"

#include <gmock/gmock.h>

#include <filesystem>

namespace bt6::test {
namespace {

namespace files = std::filesystem;

// The returned reference points into the shell's own page, so it must not be used once the editor
// is gone. The page has to exist already, because its pointer is dereferenced without a check.
ui::library::LibraryView& libraryView(ui::shell::ShellEditor& shell)
{
    return shell.workspace.page<ui::shell::LibraryPage>(ui::shell::ViewId::Library)->libraryView;
}

TEST_F(EditorRig, WithoutAStoreAddressThereIsNoStoreChipBannerOrUpdateCheck)
{
    auto& view = libraryView(shell);
    EXPECT_EQ(editor.context().storeHost, nullptr);
    EXPECT_FALSE(view.searchRow.store().isVisible());
    EXPECT_FALSE(view.includedBanner.isVisible());
    // The casts ask whether something is set, without calling it.
    EXPECT_FALSE(static_cast<bool>(shell.storeHooks));
    EXPECT_FALSE(static_cast<bool>(shell.updateStatusText));
    EXPECT_EQ(shell.openStore(), nullptr);
}

/// An editor whose settings name the loopback service, which offers the included library, one library and two kits
/// that come with the product. With `libraryInstalled`, the ledger already lists the included library.
template <bool libraryInstalled>
class StoreEditorOf : public ::testing::Test {
protected:
    // Runs as the initialiser of `configured`, before the processor and the editor exist, which is
    // why it is static and touches only the service handed to it. The result tells whether the
    // settings reached the disk; without them the editor would have no store to talk to.
    static bool pointAt(const LoopbackService& service)
    {
        // Two tests lean on this size: it lies well beyond the 65536 bytes after which a transfer
        // can be held, and it tells the downloaded file from the short text that it replaces.
        service.putObject("store/included-library/Big Kit.qub", std::vector<std::uint8_t>(200000, 3));
        // This object is a genuine set written by the set writer, because the first store test
        // waits until the downloaded file shows up as a record in the library snapshot. The other
        // objects are plain filler bytes.
        const juce::File kit(drums::writeSet(scratchPath("Drum Kit.qub"), drums::makeSetOf({noise(3000)})));
        juce::MemoryBlock bytes;
        kit.loadFileAsData(bytes);
        const auto* first = static_cast<const std::uint8_t*>(bytes.getData());
        service.putObject("store/drums/Drum Kit.qub", std::vector<std::uint8_t>(first, first + bytes.getSize()));
        // An entry's id and file name together form the object's path: "drums" and "Drum Kit.qub"
        // are served from "store/drums/Drum Kit.qub". Change one and the `putObject` paths must
        // follow. The version is what the update status text repeats.
        service.setStore(R"({"version": "6.0.99", "libraries": [
            {"id": "included-library", "name": "Included", "listed": false, "folder": "Included QUB Library",
             "files": ["Big Kit.qub"]},
            {"id": "drums", "name": "Studio Drums", "owned": true, "folder": "Studio Drums",
             "files": ["Drum Kit.qub"]},
            {"id": "brush-kit", "name": "Brush Kit", "included": true, "listed": false, "files": ["Drum Kit.qub"]},
            {"id": "vintage-toms", "name": "Vintage Toms", "included": true, "listed": false,
             "files": ["Drum Kit.qub"]}]})");
        service.putObject("store/brush-kit/Drum Kit.qub", std::vector<std::uint8_t>(300, 1));
        service.putObject("store/vintage-toms/Drum Kit.qub", std::vector<std::uint8_t>(300, 2));
        ui::UiSettings settings;
        settings.setString("ui.store.address", service.api());
        settings.setString("ui.community.objectAddress", service.objects());
        settings.setString("ui.community.deliveryAddress", service.delivery());
        settings.setString("ui.network.trustFile", service.trustFile());
        if (libraryInstalled) {
            // Makes the ledger's claim true on disk: `create` also makes the missing parent folder
            // and leaves an empty file. The data folder has to exist before the ledger can write
            // its text file there.
            const auto data = core::store::StoreSetup::fromUserSettings().dataFolder;
            const juce::File kept(scratchPath("Included QUB Library/Big Kit.qub"));
            kept.create();
            juce::File(data).createDirectory();
            core::store::FileLedger(data + "/installed-packs.txt")
                .setPaths("included-library", {kept.getFullPathName().toStdString()});
        }
        return settings.saveNow();
    }

    // The loop's own limit: a download from the loopback service takes over thirty seconds under a sanitizer on a
    // busy machine.
    bool tickUntil(const std::function<bool()>& done)
    {
        return pumpUntil([&] {
            // The timer work comes before the check in each round, so the condition sees the state
            // that this tick has just brought about.
            editor.timerCallback();
            return done();
        });
    }

    // Finds the visible notice by its type and strips the prefix from its title: "Notice: Your
    // included QUB library" gives "Your included QUB library". With no notice on screen the result
    // is empty, which is how tests check that none is shown.
    std::string noticeTitle()
    {
        auto* shown =
            findVisible(editor, [](auto& c) { return dynamic_cast<ui::shell::EditorNotice6*>(&c) != nullptr; });
        return shown != nullptr ? shown->getTitle().replace("Notice: ", "").toStdString() : "";
    }

    // Members are built in the order they are declared and destroyed in reverse. The service must
    // be up before the settings name it, the settings saved before the editor reads them, and the
    // editor must go before the processor, clock and service that it works with.
    LoopbackService service;
    const bool configured = pointAt(service);
    ManualClock clock;
    const std::unique_ptr<Brontal6AudioProcessor> processor = makeStandaloneInstance(clock);
    // Held in an optional so that a test can destroy the editor early with `reset`. After that
    // `editor`, `shell` and `view` refer to destroyed objects and must not be touched.
    std::optional<Brontal6AudioProcessorEditor> window{std::in_place, *processor, std::make_unique<ScriptedChoosers>()};
    Brontal6AudioProcessorEditor& editor = *window;
    ui::shell::ShellEditor& shell = editor.context().shell;
    ui::library::LibraryView& view = libraryView(shell);
    /// The sample pane's banner, showing what the library page's shows: nothing writes its content, but its
    /// buttons answer as the page's do.
    ui::library::IncludedLibraryBanner& paneBanner()
    {
        auto& pane = *shell.workspace.page<ui::shell::EditPage>(ui::shell::ViewId::Edit)->samplePane();
        // The content is a copy taken at the moment of the call, so tests call this again before
        // each click that depends on newer content. A changed content needs a new layout before
        // its buttons can be clicked where they belong.
        if (pane.includedBanner.setContent(view.includedBanner.getContent()))
            pane.resized();
        return pane.includedBanner;
    }
};

using StoreEditor = StoreEditorOf<false>;
using KitsEditor = StoreEditorOf<true>;

TEST_F(StoreEditor, TheChipOpensTheStoreWhoseDownloadIsInstalledIndexedAndBooked)
{
    ASSERT_TRUE(configured);
    ASSERT_NE(editor.context().storeHost, nullptr);
    shell.selectView(ui::shell::ViewId::Library);
    view.resized();
    ASSERT_TRUE(view.searchRow.store().isVisible());
    click(view.searchRow.store());
    auto* page = shell.currentStorePage();
    ASSERT_NE(page, nullptr);
    // The page opens before the catalog has arrived. `findControl` may answer null, so it serves
    // for the wait; `control` is used once the button is known to exist.
    ASSERT_TRUE(tickUntil([&] { return findControl<juce::Button>(*page, "Studio Drums") != nullptr; }));

    click(control<juce::Button>(*page, "Studio Drums"));
    // The button is still found as "Studio Drums" after its text has changed, so name and text are
    // separate here.
    ASSERT_TRUE(tickUntil([&] { return control<juce::Button>(*page, "Studio Drums").getButtonText() == "INSTALLED"; }));
    const auto data = editor.context().storeHost->setup().dataFolder;
    const auto booked = core::store::FileLedger(data + "/installed-packs.txt").pathsOf("drums");
    // Stops the test unless exactly one path is booked, since the lines below read `booked[0]`.
    ASSERT_EQ(booked.size(), 1u);
    EXPECT_TRUE(booked[0].ends_with("/Store/Studio Drums/Drum Kit.qub"));
    EXPECT_TRUE(files::exists(booked[0]));
    // Indexing can finish later than the booking, so a new snapshot is taken in each round. It is
    // kept in a local because its records are searched while it must stay alive.
    EXPECT_TRUE(tickUntil([&] {
        const auto snapshot = editor.context().librarySnapshot();
        return std::ranges::any_of(snapshot.records(), [&](const auto& record) { return record.path == booked[0]; });
    }));

    click(control<juce::Button>(*page, "Close store"));
    pumpPending();
    EXPECT_EQ(shell.currentStorePage(), nullptr);
}

TEST_F(StoreEditor, APreviewThatNoAudioBlockCarriesIsReportedOnTheStorePageOnce)
{
    ASSERT_TRUE(configured);
    // The block size given here matches the 256 samples of the buffers that `block` sends.
    processor->prepareToPlay(44100.0, 256);
    auto* page = shell.openStore();
    ASSERT_NE(page, nullptr);
    const auto play = [&] { page->hooks().playPreview(service.objects() + "/previews/none.ogg"); };
    const auto block = [&] {
        juce::AudioBuffer<float> buffer(processor->getTotalNumOutputChannels(), 256);
        juce::MidiBuffer midi;
        processor->processBlock(buffer, midi);
    };
    // The first checks compare against this exact text instead of expecting an empty status, so
    // some other message on the page would not upset them.
    const std::string unheard = "No audio is reaching the host \u2014 previews play through this plug-in's output, so "
                                "check the track is not muted, the plug-in is not bypassed, and the host's audio "
                                "engine is running.";

    // One block processed after the preview began is enough to keep the report away, even when the
    // full 600 ms have passed.
    play();
    block();
    clock.advanceMs(600);
    editor.timerCallback();
    EXPECT_NE(page->model().statusText, unheard) << "a block came";

    // Without a block the report is due at 600 ms exactly: the tick at 599 ms stays quiet, and the
    // one a millisecond later reports. The manual clock makes this limit testable without waiting.
    play();
    clock.advanceMs(599);
    editor.timerCallback();
    EXPECT_NE(page->model().statusText, unheard) << "not yet due";
    clock.advanceMs(1);
    editor.timerCallback();
    EXPECT_EQ(page->model().statusText, unheard);

    // Clearing the text first is what makes a repeated report visible; otherwise the old message
    // would look the same as a new one.
    page->setStatusText({});
    clock.advanceMs(5000);
    editor.timerCallback();
    EXPECT_EQ(page->model().statusText, "") << "once for each preview";
}

TEST_F(StoreEditor, TheInvitationShowsOnceAndTheBannerDownloadsTheIncludedLibrary)
{
    ASSERT_TRUE(configured);
    shell.selectView(ui::shell::ViewId::Library);
    // The invitation has to be dismissed before the editor's own content is used; the banner is
    // then awaited separately.
    ASSERT_TRUE(tickUntil([&] { return noticeTitle() == "Your included QUB library"; }));
    click(control<juce::Button>(editor, "LATER"));
    pumpPending();
    EXPECT_EQ(noticeTitle(), "");
    ASSERT_TRUE(tickUntil([&] { return view.includedBanner.isVisible(); }));
    EXPECT_EQ(view.includedBanner.getContent().title, "Included QUB library");
    EXPECT_EQ(view.includedBanner.getContent().primaryText, "DOWNLOAD");

    click(view.includedBanner.primaryButton);
    const auto data = editor.context().storeHost->setup().dataFolder;
    // The ledger is opened anew in each round, so every look starts from the file and not from an
    // earlier reading.
    ASSERT_TRUE(tickUntil([&] {
        return core::store::FileLedger(data + "/installed-packs.txt").pathsOf("included-library").size() == 1;
    }));
    // The complete library gives way to the kits that come with it.
    ASSERT_TRUE(
        tickUntil([&] { return view.includedBanner.getContent().title == "Update available to your sample library"; }));
    // The invitation was answered with LATER and must not come back once the library is complete.
    EXPECT_EQ(noticeTitle(), "");
    EXPECT_EQ(shell.updateStatusText(), "Version 6.0.99 is available");
}

TEST_F(StoreEditor, TheSamplePanesBannerDownloadsPausesAndResumesTheIncludedLibrary)
{
    ASSERT_TRUE(configured);
    shell.selectView(ui::shell::ViewId::Library);
    ASSERT_TRUE(tickUntil([&] { return noticeTitle() == "Your included QUB library"; }));
    click(control<juce::Button>(editor, "LATER"));
    pumpPending();
    ASSERT_TRUE(tickUntil([&] { return view.includedBanner.getContent().primaryText == "DOWNLOAD"; }));

    // The first transfer stops on its way until the pause has been clicked, however slowly the test gets there.
    service.setFaults(R"({"hold_after": {"bytes": 65536, "times": 1}})");
    click(paneBanner().primaryButton);
    auto& queue = editor.context().storeHost->downloads();
    // The banner and the queue are both awaited. Some bytes must have arrived before the pause, or
    // there would be no progress to keep and the resumed download would have no reason to ask for
    // a range.
    ASSERT_TRUE(tickUntil([&] {
        const auto entry = queue.statusOf("included-library");
        return view.includedBanner.pauseButton.isVisible() &&
               entry.state == core::store::DownloadEntry::State::Downloading && entry.progress.bytesDone > 0;
    }));
    click(paneBanner().pauseButton);
    ASSERT_TRUE(tickUntil([&] { return view.includedBanner.getContent().primaryText == "RESUME"; }));
    // Cleared before resuming, so that the second transfer runs to its end.
    service.setFaults("{}");
    EXPECT_EQ(view.includedBanner.getContent().note, "Download paused. Your progress is saved.");

    click(paneBanner().primaryButton);
    const auto data = editor.context().storeHost->setup().dataFolder;
    EXPECT_TRUE(tickUntil([&] {
        return core::store::FileLedger(data + "/installed-packs.txt").pathsOf("included-library").size() == 1;
    }));
    // A finished ledger entry alone would also fit a download that began again from zero. The
    // range in the service's log shows that the second request asked for part of the file.
    EXPECT_NE(service.logText("objects").find(R"("range": "bytes=)"), std::string::npos)
        << "the download goes on from what the pause kept";
}

TEST_F(StoreEditor, OpeningTheSettingsAsksForTheNewestVersionOnceTheLastAnswerIsOld)
{
    ASSERT_TRUE(tickUntil([&] { return shell.updateStatusText() == "Version 6.0.99 is available"; }));
    // The service now offers a newer version, so the status text tells which answer was used:
    // 6.0.99 for the kept one, 6.1.0 for a new request.
    service.setStore(R"({"version": "6.1.0", "libraries": []})");
    shell.openSettings();
    pumpPending();
    EXPECT_EQ(shell.updateStatusText(), "Version 6.0.99 is available") << "a young answer is used again";

    shell.overlayHost.closeOverlay();
    // Stands in for the passing of time: with the shared answer gone, the next opening of the
    // settings has to ask the service again. The overlay was closed first so that the settings
    // really open a second time.
    core::UpdateChecker6::forgetSharedAnswer();
    shell.openSettings();
    EXPECT_TRUE(tickUntil([&] { return shell.updateStatusText() == "Version 6.1.0 is available"; }));
}

TEST_F(StoreEditor, AFavouriteFollowsAFileThatTheIncludedLibraryReplaces)
{
    ASSERT_TRUE(configured);
    auto root = shell.viewState.primaryLibraryFolder();
    if (root.empty())
        root = lib::defaultQubFolder().getFullPathName().toStdString();
    // The old file must sit exactly where the download will write, in the folder and under the
    // file name that the catalog gives. The root falls back to the default folder when the view
    // state names none.
    const juce::File old(root + "/Included QUB Library/Big Kit.qub");
    ASSERT_TRUE(old.create());
    old.replaceWithText("an older kit");
    auto& favourites = editor.libraryServices().link.client().favorites();
    // The favourite is filed under the fingerprint of the old contents, not under the path.
    // `markedAt` has a recognisable value for the last check.
    favourites.put(lib::fileFingerprint(old.getFullPathName().toStdString()).value(), {.favorite = true, .markedAt = 7});

    shell.selectView(ui::shell::ViewId::Library);
    ASSERT_TRUE(tickUntil([&] { return view.includedBanner.getContent().primaryText == "DOWNLOAD"; }));
    click(view.includedBanner.primaryButton);
    // The old text is 12 bytes long, so a size of 200000 can only mean that the file has been
    // replaced.
    ASSERT_TRUE(tickUntil([&] { return old.getSize() == 200000; }));
    // The path is unchanged but the contents are not, so the fingerprint is taken again. An
    // unchanged 7 shows that the old mark was carried over and not set afresh.
    const auto now = lib::fileFingerprint(old.getFullPathName().toStdString()).value();
    ASSERT_TRUE(tickUntil([&] { return favourites.find(now).favorite; }));
    EXPECT_EQ(favourites.find(now).markedAt, 7);
}

TEST_F(StoreEditor, ShowingTheLibraryTwiceWithinTenMinutesRefreshesTheCatalogOnce)
{
    ASSERT_TRUE(configured);
    const auto librariesAsked = [&] {
        int count = 0;
        // The closing quote is part of the search, so a request for a longer path that starts the
        // same way is not counted.
        for (const auto& line : service.requests("api"))
            count += line.find("\"/api/b6/store/libraries\"") != std::string::npos ? 1 : 0;
        return count;
    };
    shell.selectView(ui::shell::ViewId::Library);
    ASSERT_TRUE(tickUntil([&] { return librariesAsked() == 1 && editor.context().storeHost->catalogLoaded(); }));
    // Leaving and coming back shows the library a second time while the manual clock stands still.
    // The ticks and the pump give a second request the chance to go out before the count is read.
    shell.selectView(ui::shell::ViewId::Edit);
    editor.timerCallback();
    shell.selectView(ui::shell::ViewId::Library);
    editor.timerCallback();
    pumpPending();
    EXPECT_EQ(librariesAsked(), 1);
}

TEST_F(KitsEditor, TheCompleteLibraryOffersItsKitsAndClosingThemAwayIsRemembered)
{
    ASSERT_TRUE(configured);
    shell.selectView(ui::shell::ViewId::Library);
    ASSERT_TRUE(tickUntil([&] { return view.includedBanner.isVisible(); }));
    const auto content = view.includedBanner.getContent();
    EXPECT_EQ(content.title, "Update available to your sample library");
    // Must hold before `lines[0]` is read.
    ASSERT_EQ(content.lines.size(), 2u);
    EXPECT_EQ(content.lines[0].first, "Brush Kit");
    EXPECT_EQ(noticeTitle(), "");

    click(view.includedBanner.closeGlyph);
    editor.timerCallback();
    EXPECT_FALSE(view.includedBanner.isVisible());
    // The ids are stored one per line. A newly made settings object reads them, so the choice is
    // seen outside the editor too.
    EXPECT_EQ(ui::UiSettings().getString("ui.library.includedKitsHidden"), "brush-kit\nvintage-toms");
}

TEST_F(KitsEditor, TheSamplePanesCloseGlyphPutsTheKitsAwayToo)
{
    ASSERT_TRUE(configured);
    shell.selectView(ui::shell::ViewId::Library);
    ASSERT_TRUE(tickUntil([&] { return view.includedBanner.isVisible(); }));
    // Fetched after the page's banner has become visible, so the copied content already shows the
    // kits and their close glyph.
    auto& banner = paneBanner();
    ASSERT_TRUE(banner.closeGlyph.isVisible());
    click(banner.closeGlyph);
    editor.timerCallback();
    EXPECT_FALSE(view.includedBanner.isVisible());
    EXPECT_EQ(ui::UiSettings().getString("ui.library.includedKitsHidden"), "brush-kit\nvintage-toms");
}

TEST_F(KitsEditor, KitsDownloadFromTheBannerAndAreBooked)
{
    ASSERT_TRUE(configured);
    shell.selectView(ui::shell::ViewId::Library);
    ASSERT_TRUE(tickUntil([&] { return view.includedBanner.getContent().primaryText == "DOWNLOAD"; }));
    click(view.includedBanner.primaryButton);
    // The banner goes once the kits have nothing left to offer, so the ledger can be read straight
    // away. Each kit has one file and books one path.
    ASSERT_TRUE(tickUntil([&] { return !view.includedBanner.isVisible(); }));
    const auto data = editor.context().storeHost->setup().dataFolder;
    const core::store::FileLedger ledger(data + "/installed-packs.txt");
    EXPECT_EQ(ledger.pathsOf("brush-kit").size(), 1u);
    EXPECT_EQ(ledger.pathsOf("vintage-toms").size(), 1u);
}

TEST_F(KitsEditor, PausingStopsTheRunningKitDropsTheWaitingOneAndOffersToResume)
{
    ASSERT_TRUE(configured);
    shell.selectView(ui::shell::ViewId::Library);
    ASSERT_TRUE(tickUntil([&] { return view.includedBanner.getContent().primaryText == "DOWNLOAD"; }));
    auto& queue = editor.context().storeHost->downloads();
    // Stalls one transfer, which holds the first kit in its fetching state long enough to look at
    // the second one still waiting.
    service.setFaults(R"({"stall": {"seconds": 20, "times": 1}})");
    click(view.includedBanner.primaryButton);
    // The pause shows as soon as the kits are queued, before the worker takes the first.
    ASSERT_TRUE(tickUntil([&] {
        return view.includedBanner.pauseButton.isVisible() &&
               queue.statusOf("brush-kit").state == core::store::DownloadEntry::State::Fetching;
    }));
    ASSERT_EQ(queue.statusOf("vintage-toms").state, core::store::DownloadEntry::State::Queued);

    click(view.includedBanner.pauseButton);
    // The transfer notices the pause on its own thread, so it may have stopped already.
    EXPECT_THAT(queue.statusOf("brush-kit").statusText, testing::AnyOf("Stopping", "Stopped"));
    // The waiting kit has no transfer to wind down, so it is idle at once, while the running one
    // may still be stopping.
    EXPECT_EQ(queue.statusOf("vintage-toms").state, core::store::DownloadEntry::State::Idle);
    ASSERT_TRUE(tickUntil([&] { return view.includedBanner.getContent().primaryText == "RESUME"; }));
    EXPECT_EQ(view.includedBanner.getContent().note, "Download paused. Your progress is saved.");
    // RESUME has appeared by now, so the running kit must have come to its end and "Stopping" is
    // no longer accepted.
    EXPECT_EQ(queue.statusOf("brush-kit").statusText, "Stopped");
}

TEST_F(KitsEditor, ClosingTheEditorEndsDownloadsAndRequestsInFlight)
{
    ASSERT_TRUE(configured);
    shell.selectView(ui::shell::ViewId::Library);
    ASSERT_TRUE(tickUntil([&] { return view.includedBanner.getContent().primaryText == "DOWNLOAD"; }));
    // No "times" is given here, unlike in the pause test.
    service.setFaults(R"({"stall": {"seconds": 60}})");
    click(view.includedBanner.primaryButton);
    // The callbacks fail the test if they run, so closing the editor must drop the answers along
    // with the requests.
    editor.context().storeHost->fetchDetail("drums", [](bool, core::store::LibraryDetail) { FAIL(); });
    editor.context().storeHost->post([] { FAIL(); });
    ASSERT_TRUE(tickUntil([&] { return view.includedBanner.pauseButton.isVisible(); }));
    // The transfer stalls for a minute, longer than the suite waits: closing returns only because it ends it.
    window.reset();
    // Runs whatever messages are left after the editor's end; one that still reached for the
    // editor or a callback would show up here.
    pumpPending();
}

} // namespace
} // namespace bt6::test
