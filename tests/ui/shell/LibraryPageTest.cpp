/*
 * Checks that the library page works together with the shell and with the sample pane on the edit
 * page. The fixture installs the edit page and keeps its pane, and each test adds the library page
 * when it needs it. Page and pane have separate models that are linked as peers, and the tests
 * change a lane, a mode or a toggle on one side and look for it on the other. The last test
 * follows the community terms from the question to the settings file.
 */
#include "ui/shell/pages/LibraryPage.h"

#include "ShellFixture.h"
#include "ui/community/cards/CommunityTermsCard.h"
#include "ui/edit/samples/SamplePane.h"
#include "ui/shell/pages/EditPage.h"

namespace bt6::ui::shell {
namespace {

class LibraryPageTest : public ShellFixture {
protected:
    LibraryPageTest()
    {
        shell.installPage(ViewId::Edit, std::make_unique<EditPage>(shell));
        // The edit page owns the pane, so this pointer must not be deleted here.
        pane = shell.workspace.page<EditPage>(ViewId::Edit)->samplePane();
    }

    LibraryPage& installLibrary()
    {
        shell.installPage(ViewId::Library, std::make_unique<LibraryPage>(shell));
        return *shell.workspace.page<LibraryPage>(ViewId::Library);
    }

    void setMode(params::InputMode mode) { processor.automate("input.mode", static_cast<float>(mode)); }

    edit::SamplePane* pane = nullptr;
};

TEST_F(LibraryPageTest, TheLibraryTabAppearsWithItsPage)
{
    constexpr int libraryTab = static_cast<int>(ViewId::Library);
    auto& tabs = shell.viewBar.tabs;
    // Before the page is installed its tab has no area, so there is nothing to click.
    EXPECT_TRUE(tabs.tabBounds(libraryTab).isEmpty());
    installLibrary();
    const auto centre = tabs.tabBounds(libraryTab).getCentre();
    ASSERT_EQ(tabs.tabAt(centre), libraryTab);
    // Installing a page does not switch to it; the click does, and it also stores the view's name.
    EXPECT_FALSE(shows("Library"));
    test::click(tabs, centre);
    EXPECT_TRUE(shows("Library"));
    EXPECT_EQ(viewState.getString("ui.view"), "library");
}

TEST_F(LibraryPageTest, PageAndSamplePaneShareTheirModelsAndTheLane)
{
    ASSERT_NE(pane, nullptr);
    auto& page = installLibrary();
    auto& view = page.libraryView;
    EXPECT_EQ(view.matchModel.peer, &pane->matchModel);
    EXPECT_EQ(view.browseModel.peer, &pane->browseModel);

    // Called directly in place of a click on a chip. The lane reaches the shell's selection and
    // from there the pane; the lines below start at the shell instead and check both models.
    view.stemChips.onLane(core::Lane::Toms);
    EXPECT_EQ(shell.laneSelection.current(), core::Lane::Toms);
    EXPECT_EQ(pane->matchModel.shared.lane, core::Lane::Toms);

    shell.laneSelection.select(core::Lane::Kick);
    EXPECT_EQ(view.matchModel.shared.lane, core::Lane::Kick);
    EXPECT_EQ(pane->matchModel.shared.lane, core::Lane::Kick);
}

TEST_F(LibraryPageTest, WholeKitInputShowsTheStemChipsAndKeepsLoadsOnTheLane)
{
    auto& view = installLibrary().libraryView;
    EXPECT_FALSE(view.stemChips.isVisible());
    setMode(params::InputMode::Kit);
    EXPECT_TRUE(view.stemChips.isVisible());
    // Both models of the page and both of the pane have to change, or a load from one of them
    // could still leave the lane.
    for (const auto* model : {&view.matchModel, &view.browseModel, &pane->matchModel, &pane->browseModel})
        EXPECT_TRUE(model->singleLaneMode);
    setMode(params::InputMode::Drum);
    EXPECT_FALSE(view.stemChips.isVisible());
    EXPECT_FALSE(pane->matchModel.singleLaneMode);
}

TEST_F(LibraryPageTest, TogglesOfPageAndPaneFollowEachOther)
{
    auto& view = installLibrary().libraryView;
    test::click(*view.autoPreview);
    EXPECT_TRUE(viewState.autoPreview());
    EXPECT_TRUE(pane->autoPreview->getToggleState());

    // One click turns the heatmap off, so it was on before, and the page's map falls back to
    // colouring by groups.
    test::click(*pane->heatmap);
    EXPECT_FALSE(viewState.mapHeatmap());
    EXPECT_EQ(view.matchMap.colourMode, library::MapPane::ColourMode::Groups);
}

TEST_F(LibraryPageTest, ArrowKeysStepTheRankedListAndTheCommunityKeepsThem)
{
    auto& page = installLibrary();
    auto& model = page.libraryView.matchModel;
    library::QubEntry first, second;
    first.name = "First";
    first.path = "/lib/First.qub";
    second.name = "Second";
    second.path = "/lib/Second.qub";
    // The list goes to the model's present lane, since the cursor set next moves in that lane's
    // list.
    model.setLaneList(model.shared.lane, {first, second});
    model.setCursor(0);
    shell.selectView(ViewId::Library);

    EXPECT_TRUE(page.handleShortcut(juce::KeyPress(juce::KeyPress::downKey)));
    EXPECT_EQ(model.current.cursor, 1);
    // False leaves the key to other handlers.
    EXPECT_FALSE(page.handleShortcut(juce::KeyPress('a')));
    model.setMode("community");
    // In community mode the key still counts as handled, but the cursor of the ranked list stays
    // at 1.
    EXPECT_TRUE(page.handleShortcut(juce::KeyPress(juce::KeyPress::upKey)));
    EXPECT_EQ(model.current.cursor, 1);
}

TEST_F(LibraryPageTest, TheTermsAskedBeforeAShareAreKeptOnceAgreed)
{
    installLibrary();
    // Clears any earlier consent, so that the question is sure to appear.
    viewState.setCommunityTermsAgreed(0);
    int ran = 0;
    const auto share = [&ran] { ++ran; };

    shell.askCommunityTerms(share);
    ASSERT_NE(dynamic_cast<community::CommunityTermsCard*>(shell.shareLayer.currentCard()), nullptr);
    // Declining drops the waiting share, so ran is still 0. Agreeing, further down, closes the
    // card and runs the share at once.
    test::click(control("NOT NOW"));
    EXPECT_EQ(shell.shareLayer.currentCard(), nullptr);
    EXPECT_EQ(ran, 0);

    shell.askCommunityTerms(share);
    test::click(control("I AGREE"));
    EXPECT_EQ(shell.shareLayer.currentCard(), nullptr);
    EXPECT_EQ(ran, 1);
    // A second properties object reads the file again from disk, which proves that the consent was
    // saved and not just held in memory.
    const juce::PropertiesFile nextStart(UiSettings::settingsFile(), {});
    EXPECT_EQ(nextStart.getIntValue("ui.community.termsAgreed"), 1);

    // With the consent stored, the share runs without a card, which brings the count to 2.
    shell.askCommunityTerms(share);
    EXPECT_EQ(shell.shareLayer.currentCard(), nullptr);
    EXPECT_EQ(ran, 2);
}

} // namespace
} // namespace bt6::ui::shell
