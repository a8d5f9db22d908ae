#include "library/index/Fingerprint.h"
#include "ui/edit/samples/SamplePane.h"
#include "ui/edit/samples/TomQubChooser.h"
#include "ui/editor/StandaloneRig.h"
#include "ui/shell/pages/EditPage.h"
#include "ui/shell/pages/LibraryPage.h"

namespace bt6::test {
namespace {

using namespace ui::editor;
using ui::library::LibraryViewModel;

class LibraryPageWiringTest : public StandaloneRig {
protected:
    LibraryServices& library = editor.libraryServices();
    ui::library::LibraryView& page =
        shell.workspace.page<ui::shell::LibraryPage>(ui::shell::ViewId::Library)->libraryView;
    ui::edit::SamplePane& pane = *shell.workspace.page<ui::shell::EditPage>(ui::shell::ViewId::Edit)->samplePane();

    bool tickUntil(const std::function<bool()>& done)
    {
        return pumpUntil([&] {
            processor->timerCallback();
            editor.timerCallback();
            return done();
        });
    }

    static std::vector<std::string> names(const LibraryViewModel::EntryList& list)
    {
        std::vector<std::string> shown;
        for (const auto& entry : list)
            shown.push_back(entry.name);
        return shown;
    }

    std::string listedPath(const LibraryViewModel& model, int lane)
    {
        const auto& list = model.laneList(lane);
        return list.empty() ? std::string() : list.front().path;
    }
};

TEST_F(LibraryPageWiringTest, StarterSetsAreListedInBothPlacesAndTheLoadedOneIsSelected)
{
    const int lane = processor->context().currentLane;
    ASSERT_TRUE(tickUntil([&] {
        return !loadout.sets.path(lane).empty() && !page.matchModel.laneList(Lane::Crash).empty() &&
               !pane.matchModel.laneList(Lane::Kick).empty();
    }));
    EXPECT_EQ(names(page.matchModel.laneList(Lane::Kick)), std::vector<std::string>{"Starter Kick"});
    EXPECT_EQ(names(pane.matchModel.laneList(Lane::Toms)), std::vector<std::string>{"Starter Toms"});

    ASSERT_TRUE(tickUntil([&] { return pane.matchModel.selection.has_value(); }));
    EXPECT_EQ(pane.matchModel.selection->path, loadout.sets.path(lane));
    ASSERT_TRUE(page.matchModel.selection.has_value());
    EXPECT_EQ(page.matchModel.selection->path, loadout.sets.path(lane));
}

TEST_F(LibraryPageWiringTest, ALoadFromTheBrowsersModelPlaysInTheLaneAndMarksTheListsLoadedPath)
{
    ASSERT_TRUE(tickUntil([&] { return !listedPath(page.matchModel, Lane::Kick).empty(); }));
    const auto kick = page.matchModel.laneList(Lane::Kick).front();
    ASSERT_TRUE(pane.browseModel.loadEntry);
    pane.browseModel.loadEntry(Lane::Ride, kick);
    EXPECT_EQ(page.matchModel.loadedPath, kick.path);
    EXPECT_EQ(pane.matchModel.loadedPath, kick.path);
    EXPECT_TRUE(tickUntil([&] { return loadout.sets.path(Lane::Ride) == kick.path; }));
}

TEST_F(LibraryPageWiringTest, AutomaticPreviewIsOffUntilTheUserTurnsItOn)
{
    ASSERT_TRUE(page.matchModel.autoPreviewEnabled);
    EXPECT_FALSE(page.matchModel.autoPreviewEnabled());
    click(*page.autoPreview);
    EXPECT_TRUE(pane.browseModel.autoPreviewEnabled());
    EXPECT_TRUE(pane.autoPreview->getToggleState());
}

TEST_F(LibraryPageWiringTest, NoRowIsAuditionedWhileTheProgramPlaysItsFile)
{
    ASSERT_TRUE(page.matchModel.previewTransport);
    auto& player = processor->filePlayer();
    player.install(std::make_shared<juce::AudioBuffer<float>>(1, 44100));
    EXPECT_FALSE(page.matchModel.previewTransport().playing());
    player.rewindAtEnd();
    EXPECT_TRUE(page.matchModel.previewTransport().playing());
    EXPECT_TRUE(pane.matchModel.previewTransport().playing());
    player.pause();
    EXPECT_FALSE(pane.browseModel.previewTransport().playing());
}

TEST_F(LibraryPageWiringTest, AHeartGivenInTheListOutlivesTheNextFeed)
{
    ASSERT_TRUE(tickUntil([&] { return !listedPath(page.matchModel, Lane::Kick).empty(); }));
    page.matchModel.setLane(Lane::Kick, false);
    const auto kick = listedPath(page.matchModel, Lane::Kick);
    const auto id = lib::fileFingerprint(kick);
    ASSERT_TRUE(id);
    const auto heartShown = [&](bool on) {
        const auto& list = pane.matchModel.laneList(Lane::Kick);
        return !list.empty() && list.front().favourite == on;
    };

    page.matchModel.toggleFavourite(page.matchModel.rowIndexOf(Lane::Kick, 0));
    EXPECT_TRUE(library.favourites.isFavourite(*id));
    library.feeds.rebuildLists();
    EXPECT_TRUE(tickUntil([&] { return heartShown(true); }));

    pane.matchModel.toggleFavourite(pane.matchModel.rowIndexOf(Lane::Kick, 0));
    EXPECT_FALSE(library.favourites.isFavourite(*id));
    library.feeds.rebuildLists();
    EXPECT_TRUE(tickUntil([&] { return heartShown(false); }));
}

TEST_F(LibraryPageWiringTest, ASetTrashedInEitherFileBrowserLeavesTheLists)
{
    ASSERT_TRUE(tickUntil([&] { return !listedPath(pane.matchModel, Lane::Snare).empty(); }));
    const auto snare = juce::File(juce::String::fromUTF8(listedPath(pane.matchModel, Lane::Snare).c_str()));
    ASSERT_TRUE(pane.fileBrowser.onFilesTrashed);
    ASSERT_TRUE(snare.deleteFile());
    pane.fileBrowser.onFilesTrashed({snare});
    EXPECT_TRUE(tickUntil([&] {
        return page.matchModel.laneList(Lane::Snare).empty() && pane.matchModel.laneList(Lane::Snare).empty();
    }));
    EXPECT_TRUE(page.fileBrowser.onFilesTrashed);
}

TEST_F(LibraryPageWiringTest, AnImportShowsItsProgressAndStopsAfterTheCurrentSet)
{
    const juce::File kit("/usr/share/hydrogen/data/drumkits/GMRockKit");
    if (!kit.isDirectory())
        GTEST_SKIP() << "needs the drum kits of the test packages";
    auto& banner = page.importBanner;
    ASSERT_TRUE(page.importSamples);
    page.importSamples();
    choosers.answer({kit});
    ASSERT_TRUE(tickUntil([&] { return banner.isVisible() && banner.getContent().primaryText == "STOP"; }));
    EXPECT_EQ(banner.getContent().title, "Importing qubs");

    click(banner.primaryButton);
    EXPECT_EQ(banner.getContent().note, "Stopping after the current qub.");
    EXPECT_TRUE(banner.getContent().primaryText.isEmpty());
    EXPECT_TRUE(tickUntil([&] { return !banner.isVisible(); }));
}

TEST_F(LibraryPageWiringTest, AnImportThatFindsNoAudioSaysSo)
{
    const auto folder = scratch("Notes");
    ASSERT_TRUE(folder.createDirectory());
    ASSERT_TRUE(folder.getChildFile("readme.txt").replaceWithText("no drums here"));
    library.import.importChosen({folder});
    EXPECT_TRUE(awaitNotice().starts_with("Cannot import samples: Nothing in that selection can be imported."))
        << notice();
}

TEST_F(LibraryPageWiringTest, AClassRowChoosesATomSetOfItsOwnFromTheLibrary)
{
    auto& backend = shell.workspace.page<ui::shell::EditPage>(ui::shell::ViewId::Edit)->editView.model.backend();
    ASSERT_TRUE(backend.canChooseClassSlotQub());
    ASSERT_TRUE(tickUntil([&] { return !listedPath(page.matchModel, Lane::Toms).empty(); }));
    const auto toms = listedPath(page.matchModel, Lane::Toms);
    shell.laneSelection.select(Lane::Toms);
    editor.context().laneLoading.load({Lane::Toms, toms});
    ASSERT_TRUE(comesToPlay(toms, Lane::Toms));

    backend.chooseClassSlotQub(Lane::Toms, 1);
    auto* chooser = dynamic_cast<ui::edit::TomQubChooser*>(shell.overlayHost.card());
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->getTitle(), "Tom QUB chooser");
    ASSERT_EQ(chooser->rowCount(), 1);
    EXPECT_EQ(chooser->rowAt(0).label, "Starter Toms");
    // The starter sets carry no preview clips; the player decodes their samples instead.
    EXPECT_NE(chooser->previewButtonAt(0), nullptr);

    click(chooser->rowAt(0));
    EXPECT_TRUE(tickUntil([&] { return backend.classSlot(Lane::Toms, 1).present; }));
    EXPECT_EQ(shell.overlayHost.card(), nullptr);
}

} // namespace
} // namespace bt6::test
