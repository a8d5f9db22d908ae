#include "library/index/Fingerprint.h"
#include "ui/edit/samples/SamplePane.h"
#include "ui/edit/samples/TomQubChooser.h"
#include "ui/editor/StandaloneRig.h"
#include "ui/shell/pages/EditPage.h"
#include "ui/shell/pages/LibraryPage.h"

#include <filesystem>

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
        return !loadout.sets.path(lane).empty() && !page.matchModel.laneList(core::Lane::Crash).empty() &&
               !pane.matchModel.laneList(core::Lane::Kick).empty();
    }));
    EXPECT_EQ(names(page.matchModel.laneList(core::Lane::Kick)), std::vector<std::string>{"Starter Kick"});
    EXPECT_EQ(names(pane.matchModel.laneList(core::Lane::Toms)), std::vector<std::string>{"Starter Toms"});

    ASSERT_TRUE(tickUntil([&] { return pane.matchModel.shared.selection.has_value(); }));
    EXPECT_EQ(pane.matchModel.shared.selection->path, loadout.sets.path(lane));
    ASSERT_TRUE(page.matchModel.shared.selection.has_value());
    EXPECT_EQ(page.matchModel.shared.selection->path, loadout.sets.path(lane));
}

TEST_F(LibraryPageWiringTest, ASessionWhoseSetDoesNotLoadOpensWithNothingChosenInTheListsOrOnTheMaps)
{
    const int lane = processor->context().currentLane;
    ASSERT_TRUE(tickUntil([&] { return !loadout.sets.path(lane).empty() && !pane.matchModel.laneList(lane).empty(); }));
    const auto set = loadout.sets.path(lane);
    juce::MemoryBlock saved;
    processor->getStateInformation(saved);
    const auto kept = scratchPath("kept.qub");
    std::filesystem::copy_file(set, kept);

    for (const bool gone : {false, true}) {
        if (gone)
            std::filesystem::remove(set);
        else
            std::filesystem::resize_file(set, std::filesystem::file_size(set) / 2);
        // As the program starts again: the state comes before the window opens.
        const auto reopened = makeStandaloneInstance();
        reopened->setStateInformation(saved.getData(), static_cast<int>(saved.getSize()));
        Brontal6AudioProcessorEditor window(*reopened, std::make_unique<ScriptedChoosers>());
        auto& shown = window.context().shell.workspace;
        auto& samples = *shown.page<ui::shell::EditPage>(ui::shell::ViewId::Edit)->samplePane();
        auto& library = shown.page<ui::shell::LibraryPage>(ui::shell::ViewId::Library)->libraryView;
        const auto tick = [&] {
            reopened->timerCallback();
            window.timerCallback();
        };
        // The damaged set keeps its place in the index; the lists have arrived once the library page has them.
        ASSERT_TRUE(pumpUntil([&] {
            tick();
            return !library.matchModel.laneList(core::Lane::Kick).empty();
        }));
        for (int i = 0; i < 3; ++i)
            tick();
        EXPECT_EQ(reopened->context().engine.laneInstrument(lane), nullptr);
        for (auto* model : {&samples.matchModel, &library.matchModel}) {
            EXPECT_FALSE(model->shared.selection.has_value()) << "gone " << gone;
            EXPECT_EQ(model->currentEntry(), nullptr) << "no row framed, no dot ringed; gone " << gone;
        }
    }

    // With the set back in its place the next start plays it and shows it chosen.
    std::filesystem::copy_file(kept, set);
    const auto reopened = makeStandaloneInstance();
    reopened->setStateInformation(saved.getData(), static_cast<int>(saved.getSize()));
    Brontal6AudioProcessorEditor window(*reopened, std::make_unique<ScriptedChoosers>());
    auto& samples = *window.context().shell.workspace.page<ui::shell::EditPage>(ui::shell::ViewId::Edit)->samplePane();
    EXPECT_TRUE(pumpUntil([&] {
        reopened->timerCallback();
        window.timerCallback();
        return samples.matchModel.currentEntry() != nullptr && samples.matchModel.currentEntry()->path == set;
    }));
}

TEST_F(LibraryPageWiringTest, ALoadFromTheBrowsersModelPlaysInTheLaneAndMarksTheListsLoadedPath)
{
    ASSERT_TRUE(tickUntil([&] { return !listedPath(page.matchModel, core::Lane::Kick).empty(); }));
    const auto kick = page.matchModel.laneList(core::Lane::Kick).front();
    ASSERT_NE(pane.browseModel.hooks.sets, nullptr);
    pane.browseModel.hooks.sets->loadEntry(core::Lane::Ride, kick);
    EXPECT_EQ(page.matchModel.shared.loadedPath, kick.path);
    EXPECT_EQ(pane.matchModel.shared.loadedPath, kick.path);
    EXPECT_TRUE(tickUntil([&] { return loadout.sets.path(core::Lane::Ride) == kick.path; }));
}

TEST_F(LibraryPageWiringTest, AutomaticPreviewIsOffUntilTheUserTurnsItOn)
{
    ASSERT_TRUE(page.matchModel.hooks.previews != nullptr && pane.browseModel.hooks.previews != nullptr);
    EXPECT_FALSE(page.matchModel.hooks.previews->autoPreviewEnabled());
    click(*page.autoPreview);
    EXPECT_TRUE(pane.browseModel.hooks.previews->autoPreviewEnabled());
    EXPECT_TRUE(pane.autoPreview->getToggleState());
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
    ASSERT_TRUE(tickUntil([&] { return !listedPath(page.matchModel, core::Lane::Toms).empty(); }));
    const auto toms = listedPath(page.matchModel, core::Lane::Toms);
    shell.laneSelection.select(core::Lane::Toms);
    editor.context().laneLoading.load({core::Lane::Toms, toms});
    ASSERT_TRUE(comesToPlay(toms, core::Lane::Toms));

    backend.chooseClassSlotQub(core::Lane::Toms, 1);
    auto* chooser = dynamic_cast<ui::edit::TomQubChooser*>(shell.overlayHost.card());
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->getTitle(), "Tom QUB chooser");
    ASSERT_EQ(chooser->rowCount(), 1);
    EXPECT_EQ(chooser->rowAt(0).label, "Starter Toms");
    // The starter sets carry no preview clips; the player decodes their samples instead.
    EXPECT_NE(chooser->previewButtonAt(0), nullptr);

    click(chooser->rowAt(0));
    EXPECT_TRUE(tickUntil([&] { return backend.classSlot(core::Lane::Toms, 1).present; }));
    EXPECT_EQ(shell.overlayHost.card(), nullptr);
}

TEST_F(LibraryPageWiringTest, ThePagesSearchFiltersTheSamplePaneToo)
{
    ASSERT_TRUE(tickUntil([&] { return !listedPath(page.matchModel, core::Lane::Kick).empty(); }));
    page.matchModel.setLaneResetMap(core::Lane::Kick);
    page.searchRow.searchBox.onTextChanged("nothing like it");
    EXPECT_EQ(pane.matchModel.shared.filters.searchText, "nothing like it");
    EXPECT_TRUE(pane.matchModel.visibleRows().empty());

    page.matchModel.setMode("browser");
    page.searchRow.searchBox.onTextChanged("kick");
    pane.refreshPanes();
    EXPECT_EQ(pane.browseModel.shared.filters.searchText, "kick");
    EXPECT_EQ(pane.searchBox.getText(), "kick");
}

TEST_F(LibraryPageWiringTest, AStarGivenInAListIsKeptInTheFavourites)
{
    ASSERT_TRUE(tickUntil([&] { return !listedPath(page.matchModel, core::Lane::Kick).empty(); }));
    page.matchModel.setLaneResetMap(core::Lane::Kick);
    const auto kick = listedPath(page.matchModel, core::Lane::Kick);
    const auto id = lib::fileFingerprint(kick);
    ASSERT_TRUE(id);
    auto& favourites = library.link.client().favorites();

    page.matchModel.toggleFavourite(0);
    EXPECT_TRUE(favourites.find(*id).favorite);
    page.matchModel.toggleFavourite(0);
    EXPECT_FALSE(favourites.find(*id).favorite);
}

TEST_F(LibraryPageWiringTest, AutomaticPreviewsKnowWhenTheFilePlays)
{
    ASSERT_TRUE(page.matchModel.hooks.previews != nullptr && pane.matchModel.hooks.previews != nullptr);
    load(writeRecording(scratchPath("take.wav"), snareTrack(44100).mix, 44100, 1));
    EXPECT_TRUE(page.matchModel.hooks.previews->previewTransport().standalone);
    EXPECT_FALSE(pane.matchModel.hooks.previews->previewTransport().playerPlaying);
    pressPlayWhileADeviceRuns();
    EXPECT_TRUE(pane.matchModel.hooks.previews->previewTransport().playerPlaying);
}

TEST_F(LibraryPageWiringTest, ASetDraggedFromThePaneIsOfTheDrumThatTheLibraryOrItsNameSays)
{
    ASSERT_TRUE(tickUntil([&] { return !listedPath(page.matchModel, core::Lane::Toms).empty(); }));
    ASSERT_TRUE(pane.drumTypeOf);
    EXPECT_EQ(pane.drumTypeOf(listedPath(page.matchModel, core::Lane::Toms)), lib::DrumType::Tom);
    EXPECT_EQ(pane.drumTypeOf(scratchPath("Dry Snare.qub")), lib::DrumType::Snare);
}

TEST_F(LibraryPageWiringTest, ASetDeletedInTheFileBrowserLeavesTheLists)
{
    ASSERT_TRUE(tickUntil([&] { return !listedPath(page.matchModel, core::Lane::Kick).empty(); }));
    const juce::File kick(listedPath(page.matchModel, core::Lane::Kick));
    ASSERT_TRUE(kick.moveFileTo(scratch("elsewhere.qub")));
    ASSERT_TRUE(page.fileBrowser.onFilesTrashed);
    page.fileBrowser.onFilesTrashed({kick});
    EXPECT_TRUE(tickUntil([&] { return page.matchModel.laneList(core::Lane::Kick).empty(); }));
}

} // namespace
} // namespace bt6::test
