/*
 * Tests the store page on two levels. The first tests drive its model alone: they feed it library
 * lists, downloads and details, then read back rows, action texts and notes. The later ones show a
 * real page on a stage through OpenPage, whose hooks append the page's requests to one ordered
 * list of strings, so a click is judged by the entry it adds. After changing the model directly,
 * those tests call refresh before they look at the controls. The last test runs a page with no
 * hooks set.
 */
#include "ui/store/StorePage.h"

#include "support/gui/Controls.h"
#include "support/gui/Stage.h"

#include <gtest/gtest.h>

namespace bt6::ui::store {
namespace {

using core::store::DownloadEntry;
using core::store::LibraryDetail;
using core::store::StoreLibrary;
using State = DownloadEntry::State;
namespace gui = bt6::test;

// Makes a catalogue row from an id. An unowned "vault" is named "Library vault" and gets a page
// address ending in vault; an owned row has an empty address.
StoreLibrary library(std::string id, bool owned = true)
{
    StoreLibrary row;
    row.name = "Library " + id;
    // The name has to be built before this move, since id must not be read after it; the address
    // below uses row.id for the same reason.
    row.id = std::move(id);
    row.owned = owned;
    row.bytes = 3 << 20;
    row.pageUrl = owned ? "" : "https://shop.example/" + row.id;
    return row;
}

DownloadEntry running(std::uint64_t done, std::uint64_t total)
{
    DownloadEntry entry;
    entry.state = State::Downloading;
    entry.progress = {done, total};
    return entry;
}

TEST(StorePageModel, KeepsARowsDownloadAcrossANewListAndTakesOnlyTheDetailItAskedFor)
{
    logic::StorePageModel model;
    model.setInstalled({"b"});
    model.setLibraries({library("a"), library("b")});
    EXPECT_TRUE(model.setDownload("a", running(1, 4)));
    // An id that matches no row is answered with false.
    EXPECT_FALSE(model.setDownload("zzz", running(1, 4)));
    // The new list drops b and moves a from index 0 to index 1. The download has to follow the id,
    // not the position, or c would inherit the running state.
    model.setLibraries({library("c"), library("a")});
    ASSERT_EQ(model.rows.size(), 2u);
    EXPECT_EQ(model.rows[1].download.state, State::Downloading);
    EXPECT_EQ(model.rows[0].download.state, State::Idle);

    model.openDetail("a");
    // The model waits for a, so a late answer about another library must not fill the open detail.
    EXPECT_FALSE(model.takeDetail({.library = library("c")}));
    EXPECT_FALSE(model.detail.has_value());
    EXPECT_TRUE(model.takeDetail({.library = library("a"), .description = "Ten kits"}));
    EXPECT_EQ(model.detail->description, "Ten kits");
    model.backToList();
    // Going back to the list ends the wait, so even the detail asked for earlier is now refused.
    EXPECT_FALSE(model.takeDetail({.library = library("a")}));
}

TEST(StorePageModel, TheActionFollowsTheRow)
{
    const auto rowOf = [](StoreLibrary lib, bool installed, DownloadEntry entry) {
        return logic::StoreRow{std::move(lib), installed, std::move(entry)};
    };
    DownloadEntry done;
    done.state = State::Installed;
    // The percentage is done over total: 3 of 4 gives 75%, and a total of 0 must give 0% instead
    // of dividing by it. INSTALLED comes from either the row's own flag or the download's state.
    const std::pair<logic::StoreRow, std::string> cases[]{
        {rowOf(library("a"), false, {}), "DOWNLOAD"},       {rowOf(library("a", false), false, {}), "BUY"},
        {rowOf(library("a"), false, running(3, 4)), "75%"}, {rowOf(library("a"), false, running(0, 0)), "0%"},
        {rowOf(library("a"), true, {}), "INSTALLED"},       {rowOf(library("a"), false, done), "INSTALLED"},
    };
    for (const auto& [row, text] : cases)
        EXPECT_EQ(logic::StorePageModel::actionText(row), text);
}

TEST(StorePageModel, AFailedDownloadIsToldUntilTheNextTryAndAWaitedRetryCountsDown)
{
    logic::StorePageModel model;
    model.setLibraries({library("a"), library("b")});
    DownloadEntry waiting;
    waiting.state = State::Queued;
    waiting.statusText = "Retrying (attempt 3)";
    waiting.retryDueMicros = 1;
    // The countdown rounds up to whole seconds: 3001 ms reads as 4 s, where rounding to the
    // nearest would give 3.
    waiting.retryInMs = 3001;
    model.setDownload("a", waiting);
    EXPECT_EQ(logic::StorePageModel::downloadNote(model.rows[0]), "Retrying (attempt 3) in 4 s");
    EXPECT_EQ(logic::StorePageModel::actionText(model.rows[0]), "0%");
    EXPECT_EQ(logic::StorePageModel::downloadNote(model.rows[1]), "");
    EXPECT_EQ(model.statusText, "");

    DownloadEntry failed;
    failed.state = State::Failed;
    failed.statusText = "gave up after 8 tries: store unreachable";
    model.setDownload("a", failed);
    // The note is put together from the row's name and the entry's status text, and it ends by
    // naming the button that the failed row shows again.
    const std::string told =
        "Library a could not be downloaded: gave up after 8 tries: store unreachable. Press DOWNLOAD to try again.";
    EXPECT_EQ(model.statusText, told);
    EXPECT_EQ(logic::StorePageModel::actionText(model.rows[0]), "DOWNLOAD");
    EXPECT_EQ(logic::StorePageModel::downloadNote(model.rows[0]), "");
    // The same state seen again on a later tick, or another row's progress, leaves the note.
    model.setDownload("a", failed);
    model.setDownload("b", running(1, 2));
    EXPECT_EQ(model.statusText, told);
    // A new attempt on the same row takes the failure note away.
    model.setDownload("a", running(0, 4));
    EXPECT_EQ(model.statusText, "");

    // A note of another kind is not taken away by a download starting.
    model.setDownload("a", failed);
    model.statusText = "No audio is reaching the host";
    model.setDownload("a", running(0, 4));
    EXPECT_EQ(model.statusText, "No audio is reaching the host");
}

/// A page with hooks that record what it asks for.
struct OpenPage {
    // Leaves the page shown, loaded and refreshed once. The hooks capture this object's address,
    // so it must not be copied or moved while the page lives.
    OpenPage()
    {
        StorePage::Hooks hooks;
        hooks.onClose = [this] { ++closed; };
        hooks.openUrl = [this](const std::string& url) { calls.push_back("open " + url); };
        hooks.download = [this](const std::string& id) { calls.push_back("download " + id); };
        hooks.cancelDownload = [this](const std::string& id) { calls.push_back("cancel " + id); };
        hooks.playPreview = [this](const std::string& url) { calls.push_back("play " + url); };
        hooks.stopPreview = [this] { calls.push_back("stop"); };
        hooks.fetchDetail = [this](const std::string& id) { calls.push_back("detail " + id); };
        hooks.refreshCatalog = [this] { calls.push_back("refresh"); };
        // Stands in for the application's state: the model gets the fixture's own list, so a
        // download set by a test survives a further sync because setLibraries keeps it by id.
        hooks.syncModel = [this](logic::StorePageModel& model) {
            ++syncs;
            model.catalogLoaded = true;
            model.setLibraries(libraries);
        };
        page = std::make_unique<StorePage>(std::move(hooks));
        stage.show(*page);
        page->firstLoad();
        page->refresh();
    }

    std::vector<StoreLibrary> libraries{library("drums"), library("vault", false)};
    gui::Stage stage{1480, 880};
    // Declared after the stage so that it is destroyed first, while the stage it was shown on
    // still exists.
    std::unique_ptr<StorePage> page;
    std::vector<std::string> calls;
    int closed = 0, syncs = 0;
};

TEST(StorePage, ListsTheLibrariesAndActsOnEach)
{
    OpenPage t;
    EXPECT_EQ(t.syncs, 1);
    EXPECT_EQ(t.calls, (std::vector<std::string>{"refresh"}));
    EXPECT_FALSE(t.page->backButton.isVisible());
    // The button is found by its title, which is the library's name, while its text shows the
    // action. The reference is used again after a refresh, so refreshing must keep the same button
    // object.
    auto& download = gui::control<juce::Button>(*t.page, "Library drums");
    EXPECT_EQ(download.getButtonText(), "DOWNLOAD");
    gui::click(download);
    // The vault is not owned, so the same kind of button opens its page address instead of
    // starting a download.
    gui::click(gui::control<juce::Button>(*t.page, "Library vault"));
    EXPECT_EQ(t.calls, (std::vector<std::string>{"refresh", "download drums", "open https://shop.example/vault"}));

    t.page->model().setDownload("drums", running(1, 2));
    t.page->refresh();
    EXPECT_EQ(download.getButtonText(), "50%");
    // While the download runs, the button that started it cancels it.
    gui::click(download);
    EXPECT_EQ(t.calls.back(), "cancel drums");
    gui::click(gui::control<juce::Button>(*t.page, "Close store"));
    EXPECT_EQ(t.closed, 1);
}

TEST(StorePage, ALibrarysDetailPlaysItsClipsAndGoesBackToTheList)
{
    OpenPage t;
    // This holds the first row's rectangle, not its centre. The click lands 20 px right of and 10
    // px below its corner, and there it opens the detail rather than starting a download.
    const auto rowCentre = layOutStorePage(t.page->getWidth(), t.page->getHeight(), t.page->model()).rows[0];
    gui::click(*t.page, rowCentre.getTopLeft() + juce::Point(20, 10));
    EXPECT_EQ(t.calls.back(), "detail drums");
    EXPECT_TRUE(t.page->backButton.isVisible());

    LibraryDetail detail{.library = library("drums"), .description = "Two kits."};
    detail.clips = {{"Groove", "https://cdn.example/groove.flac"}, {"Fill", "https://cdn.example/fill.flac"}};
    // The model accepts this because the click above opened the detail of the same id.
    ASSERT_TRUE(t.page->model().takeDetail(detail));
    t.page->refresh();
    gui::click(gui::control<juce::Button>(*t.page, "Play Groove"));
    EXPECT_EQ(t.calls.back(), "play https://cdn.example/groove.flac");
    auto& stop = gui::control<juce::Button>(*t.page, "Stop Groove");
    // Told that the clip no longer plays, the button takes its old title back; stop still refers
    // to that one button.
    t.page->updatePreviewMark("https://cdn.example/groove.flac", false);
    EXPECT_EQ(stop.getTitle(), "Play Groove");
    EXPECT_EQ(gui::control<juce::Button>(*t.page, "DOWNLOAD Library drums").getButtonText(), "DOWNLOAD");

    // With the second clip marked as playing, leaving the detail has to stop the preview, or it
    // would go on sounding behind the list.
    t.page->updatePreviewMark("https://cdn.example/fill.flac", true);
    gui::click(gui::control<juce::Button>(*t.page, "Back to all libraries"));
    EXPECT_EQ(t.calls.back(), "stop");
    EXPECT_FALSE(t.page->model().showsDetail());
    EXPECT_FALSE(t.page->backButton.isVisible());
}

TEST(StorePage, WithoutHooksItShowsNoRowsAndAsksForNothing)
{
    // This page is not put on a stage, so it needs a size of its own before it can be laid out.
    StorePage page({});
    page.setSize(1000, 700);
    page.refresh();
    EXPECT_TRUE(page.model().rows.empty());
    EXPECT_EQ(layOutStorePage(1000, 700, page.model()).rows.size(), 0u);
    // Without hooks nothing is asked for and nothing breaks.
    page.firstLoad();
    gui::click(page.closeButton);
}

} // namespace
} // namespace bt6::ui::store
