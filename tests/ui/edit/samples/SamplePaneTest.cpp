/*
 * Drives a SamplePane through its public members and simulated clicks, and checks how the bound
 * lane, the tabs, the toggles and the loaded set reach the match model, the browse model, the file
 * browser and the stored view state. The fixture shows the pane on a stage and installs the
 * loadedQub hook, which records the lane it is asked about and returns whatever the test has put
 * in loaded. The pane reads that hook while it binds a lane, so a test has to fill loaded before
 * it calls setLane with another lane.
 */
#include "ui/edit/samples/SamplePane.h"

#include "support/gui/Controls.h"
#include "support/gui/Stage.h"

#include <gtest/gtest.h>

namespace bt6::ui::edit {
namespace {

library::QubEntry entry(const std::string& name, const std::string& path)
{
    library::QubEntry made;
    made.name = name;
    made.path = path;
    return made;
}

struct SamplePaneTest : testing::Test {
    SamplePaneTest()
    {
        // The width of 296 is tied to the banner test, which expects a content width of 270, that
        // is 26 less.
        stage.show(pane, {0, 0, 296, 700});
        // Set after the pane is shown, so asked holds no lanes from before this point.
        pane.loadedQub = [this](int lane) {
            asked.push_back(lane);
            return loaded;
        };
    }

    // Declared before the pane, which is constructed from it. Members are destroyed in reverse
    // order, so the pane goes before the stage and the state.
    shell::ViewState state;
    test::Stage stage{400, 800};
    SamplePane pane{state};
    SamplePane::LoadedQub loaded;
    std::vector<int> asked;
};

TEST_F(SamplePaneTest, BindsAClampedLaneAndRebindsOnlyWhenAskedForAnother)
{
    // Lane 7 is out of range, so both models get 5, yet the hook receives the 7 as it was passed.
    // Requests are compared before clamping: a second 7 asks nothing, while 5 asks again although
    // the models are on lane 5 already.
    pane.setLane(7);
    EXPECT_EQ(pane.matchModel.shared.lane, 5);
    EXPECT_EQ(pane.browseModel.shared.lane, 5);
    EXPECT_EQ(asked, std::vector<int>{7});
    pane.setLane(7);
    EXPECT_EQ(asked, std::vector<int>{7});
    pane.setLane(5);
    EXPECT_EQ(asked, (std::vector<int>{7, 5}));
}

TEST_F(SamplePaneTest, CategoryFollowsTheLaneGroup)
{
    // Hat, ride and crash share category 3. Just the first entry spells out std::pair; the braced
    // ones take the type deduced from it.
    for (const auto& [lane, category] : {std::pair(core::Lane::Kick, 0),
                                         {core::Lane::Snare, 1},
                                         {core::Lane::Hat, 3},
                                         {core::Lane::Toms, 2},
                                         {core::Lane::Ride, 3},
                                         {core::Lane::Crash, 3}}) {
        pane.setLane(lane);
        EXPECT_EQ(pane.category->selectedIndex(), category) << lane;
    }
}

TEST_F(SamplePaneTest, LoadedSetIsSelectedInTheListThatHoldsIt)
{
    // The set is put in the snare list while the toms get bound below, so the selection has to
    // take its lane from the list that holds the path and not from the bound lane.
    pane.matchModel.setLaneList(core::Lane::Snare, {entry("Snare A", "/lib/Snare A.qub")});
    loaded.path = "/lib/Snare A.qub";
    pane.setLane(core::Lane::Toms);
    ASSERT_TRUE(pane.matchModel.shared.selection.has_value());
    EXPECT_EQ(pane.matchModel.shared.selection->lane, core::Lane::Snare);
    EXPECT_EQ(pane.matchModel.shared.selection->path, loaded.path);
}

TEST_F(SamplePaneTest, ALoadedSetThatIsNoFavouriteLiftsTheFavouritesFilter)
{
    const auto file = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("Loaded.qub");
    // The path is in no match list, so the selection is expected in the browse model. The file is
    // written so that the path names something on disk.
    ASSERT_TRUE(file.replaceWithText("x"));
    pane.setLane(core::Lane::Kick);
    test::click(*pane.favouritesChip);
    ASSERT_TRUE(pane.matchModel.shared.filters.favouritesOnly);
    ASSERT_TRUE(pane.fileBrowser.favoritesMode);

    loaded.path = file.getFullPathName().toStdString();
    // This has to be a lane other than the kick bound above, because asking for the same lane
    // again would not consult the hook.
    pane.setLane(core::Lane::Snare);
    EXPECT_FALSE(pane.matchModel.shared.filters.favouritesOnly);
    EXPECT_FALSE(pane.fileBrowser.favoritesMode);
    EXPECT_FALSE(pane.favouritesChip->getToggleState());
    ASSERT_TRUE(pane.browseModel.shared.selection.has_value());
    EXPECT_EQ(pane.browseModel.shared.selection->path, loaded.path);
}

TEST_F(SamplePaneTest, TabsAndTheDisclosureDecideWhatShows)
{
    // The first two fields are the state to set up, the other six the visibility expected for it.
    struct Case {
        bool browse, open;
        bool matchMap, browseMap, ranked, category, browser, search;
    };
    for (const auto& c : {Case{false, true, true, false, true, true, false, false},
                          Case{false, false, false, false, true, true, false, false},
                          Case{true, true, false, true, false, false, true, true},
                          Case{true, false, false, false, false, false, true, true}}) {
        // The disclosure is a toggle, so it is clicked only when the pane is not yet in the state
        // wanted.
        if (pane.isMapOpen() != c.open)
            test::click(pane.mapDisclosure);
        pane.tabs->setSelectedIndex(c.browse ? 1 : 0, true);
        EXPECT_EQ(pane.matchMap.isVisible(), c.matchMap) << c.browse << c.open;
        EXPECT_EQ(pane.browseMap.isVisible(), c.browseMap) << c.browse << c.open;
        EXPECT_EQ(pane.rankedList.isVisible(), c.ranked) << c.browse << c.open;
        EXPECT_EQ(pane.category->isVisible(), c.category) << c.browse << c.open;
        EXPECT_EQ(pane.fileBrowser.isVisible(), c.browser) << c.browse << c.open;
        EXPECT_EQ(pane.searchBox.isVisible(), c.search) << c.browse << c.open;
        // The default of true answers for a setting that has not been written, as when the first
        // case needs no click.
        EXPECT_EQ(state.getBoolValue("ui.edit.sampleMapExpanded", true), c.open);
    }
    // The last case leaves the browse tab selected, and the state keeps that as its library view
    // mode.
    EXPECT_EQ(state.libraryViewMode(), "browser");
}

TEST_F(SamplePaneTest, MatchKeepsACommunityMode)
{
    pane.matchModel.setMode("community");
    pane.tabs->setSelectedIndex(1, true);
    pane.tabs->setSelectedIndex(0, true);
    EXPECT_EQ(pane.matchModel.shared.mode, "map");
    pane.matchModel.setMode("community");
    // Going to the browse tab and back has put the mode to map. Selecting the match tab while it
    // is current already must leave community alone.
    pane.tabs->onSelect(0);
    EXPECT_EQ(pane.matchModel.shared.mode, "community");
}

TEST_F(SamplePaneTest, EditQubShowsOnlyOnceSomeoneTakesIt)
{
    EXPECT_EQ(test::findControl(stage, "EDIT QUB"), nullptr);
    int edits = 0;
    pane.onEditQub = [&] { ++edits; };
    // Assigning the hook does not bring up the button by itself; the layout pass looks at the
    // hook, so it has to run again.
    pane.resized();
    test::click(test::control(stage, "EDIT QUB"));
    EXPECT_EQ(edits, 1);
}

TEST_F(SamplePaneTest, TheIncludedLibraryBannerIsStackedAndMakesRoomOnlyWhileItShows)
{
    EXPECT_TRUE(pane.includedBanner.stacked);
    EXPECT_FALSE(pane.includedBanner.isVisible());
    const int rankedTop = pane.rankedList.getY();

    int downloads = 0;
    pane.includedBanner.onPrimary = [&] { ++downloads; };
    // The result of setContent tells whether the layout is out of date, so resized runs only then.
    // The same pattern takes the banner away below.
    if (pane.includedBanner.setContent({.visible = true,
                                        .primaryEnabled = true,
                                        .title = "Included QUB library",
                                        .note = "Ready to download",
                                        .primaryText = "DOWNLOAD"}))
        pane.resized();
    ASSERT_TRUE(pane.includedBanner.isVisible());
    const auto shown = pane.includedBanner.getBounds();
    EXPECT_EQ(shown.getWidth(), 270);
    EXPECT_EQ(shown.getHeight(), pane.includedBanner.stackedMetrics(270).totalHeight);
    // The list moves down by the banner's height and a gap of 6, so a banner 80 high would move it
    // by 86.
    EXPECT_EQ(pane.rankedList.getY(), rankedTop + shown.getHeight() + 6);
    test::click(test::control(stage, "DOWNLOAD"));
    EXPECT_EQ(downloads, 1);

    // Default content is not visible, so both the height and the gap have to be given back.
    if (pane.includedBanner.setContent({}))
        pane.resized();
    EXPECT_EQ(pane.rankedList.getY(), rankedTop);
}

TEST_F(SamplePaneTest, TogglesStoreTheirSettingsAndTellTheShell)
{
    std::vector<bool> heat, preview;
    pane.onHeatmapChanged = [&](bool on) { heat.push_back(on); };
    pane.onAutoPreviewChanged = [&](bool on) { preview.push_back(on); };
    // The two toggles start out opposite: one click turns the heatmap off and auto preview on.
    // Each hook gets the new value once.
    test::click(*pane.heatmap);
    test::click(*pane.autoPreview);
    EXPECT_FALSE(state.mapHeatmap());
    EXPECT_TRUE(state.autoPreview());
    EXPECT_EQ(heat, std::vector<bool>{false});
    EXPECT_EQ(preview, std::vector<bool>{true});
}

} // namespace
} // namespace bt6::ui::edit
