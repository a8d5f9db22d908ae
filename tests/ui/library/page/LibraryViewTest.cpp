/*
 * Runs a whole library view on a stage and checks how it ties the two models, the stored view
 * state and its optional neighbours together. Tests act through clicks, typing or the view's own
 * callbacks, then read the result from the model, the state or the visible components. Where a
 * test changes the model directly, it calls syncFromModel before it looks at the controls. The
 * community, the set editor and the page frame are small fakes that are plugged in through the
 * view's hooks, and a hook that is not set leaves its control hidden.
 */
#include "ui/library/LibraryView.h"

#include "support/gui/Controls.h"
#include "support/gui/Stage.h"
#include "ui/library/support/LibraryRows.h"

#include <gtest/gtest.h>

namespace bt6::ui::library {
namespace {

using library::test::row;
namespace gui = bt6::test;

/// A community that only answers and counts.
struct FakeCommunity final : CommunitySide {
    juce::Component& pane() override { return paneView; }
    juce::Component& termsCard() override { return terms; }
    juce::Component& liveNote() override { return note; }
    bool showsFullPage() const override { return false; }
    bool hasLiveNote() const override { return false; }
    // Fixed answers that differ from anything typed in the tests, so a search box showing them
    // must have asked the community and not the match model.
    juce::String query() const override { return "community query"; }
    juce::String placeholder() const override { return "Search the community"; }
    juce::Rectangle<int> termsInnerCard() const override { return {}; }
    void activate() override { ++activations; }
    void deactivate() override { ++deactivations; }
    void openDetail(const std::string& id) override { opened = id; }
    // Keeps the texts in order and ignores the second argument.
    void search(const juce::String& text, juce::uint32) override { searches.add(text); }

    // The view is handed references to these, so they live exactly as long as the fake does.
    juce::Component paneView, terms, note;
    int activations = 0, deactivations = 0;
    std::string opened;
    juce::StringArray searches;
};

// A complete page that can also be built without the test fixture, which the hook test uses to get
// a fresh one for each case. The member order matters: the view is built from the state and the
// ticker and put on the stage, so it comes last and is destroyed first.
struct LibraryPage {
    LibraryPage() { stage.show(view); }

    // Hands the fake over to the view and returns a reference to it. Moving the pointer does not
    // move the object, so the reference stays good for as long as the view keeps that side.
    FakeCommunity& installCommunity()
    {
        auto side = std::make_unique<FakeCommunity>();
        auto& fake = *side;
        view.setCommunitySide(std::move(side));
        return fake;
    }

    shell::ViewState state;
    viz::B6VizService ticker;
    gui::Stage stage{1200, 800};
    LibraryView view{state, ticker};
};

// Inheriting the page lets a test name its view and state directly.
struct LibraryViewTest : testing::Test, LibraryPage {};

TEST_F(LibraryViewTest, AChipClickedTwiceRestoresAndStoresItsMask)
{
    view.matchModel.setLane(core::Lane::Kick, false);
    view.syncFromModel();
    auto& punch = view.searchRow.tagChip(1);
    // Chip 1 stands for bit 1, so the first click makes the mask 1 << 1 = 2 and the second takes
    // it back to 0. The stored value under the lane's key has to follow both times, or a cleared
    // chip would return with the next view.
    gui::click(punch);
    EXPECT_EQ(state.libraryChip("kick"), 2);
    EXPECT_EQ(view.matchModel.chipMask(), 2);
    gui::click(punch);
    EXPECT_EQ(state.libraryChip("kick"), 0);
    EXPECT_EQ(view.matchModel.chipMask(), 0);
}

TEST_F(LibraryViewTest, EitherMapsPreviewSwitchIsStoredAndMirroredOnTheOther)
{
    ASSERT_NE(view.matchMap.speaker(), nullptr);
    ASSERT_NE(view.browseMap.speaker(), nullptr);
    // The second round swaps the roles and also flips the value back, so both directions and both
    // values are covered.
    for (const auto& [from, to] : {std::pair(&view.matchMap, &view.browseMap), {&view.browseMap, &view.matchMap}}) {
        const bool next = !state.mapPreviews();
        // The button is set silently and the callback run by hand, in the order of a real click.
        // Only the other map's button then shows whether the view passed the change on.
        from->speaker()->setToggleState(next, juce::dontSendNotification);
        from->onPreviewsChanged(next);
        EXPECT_EQ(state.mapPreviews(), next);
        EXPECT_EQ(to->speaker()->getToggleState(), next);
    }
}

TEST_F(LibraryViewTest, RideLaneUsesTheCymbalWordsAndCategory)
{
    view.matchModel.setLane(core::Lane::Ride, false);
    view.syncFromModel();
    EXPECT_EQ(view.searchRow.getTagWords()[0], "PINGY");
    EXPECT_EQ(view.categoryRadio->selectedIndex(), 3);

    // Starts from an empty mask, so the click leaves just the bit of chip 2, 1 << 2 = 4. The ride
    // lane stores it under the shared cymbal key.
    view.matchModel.shared.filters.chipMasks[4] = 0;
    gui::click(view.searchRow.tagChip(2));
    EXPECT_EQ(state.libraryChip("cymbal"), 4);
}

TEST_F(LibraryViewTest, PlaceholderCountsTheEntriesOfAllSixLanes)
{
    // Two entries in one lane and one in another make 3, whichever lane is current. The ellipsis
    // is not ASCII, which is why the expected text goes through fromUTF8.
    view.matchModel.setLaneList(core::Lane::Kick, {row("K1"), row("K2")});
    view.matchModel.setLaneList(core::Lane::Crash, {row("C1")});
    view.syncFromModel();
    EXPECT_EQ(view.searchRow.searchBox.getPlaceholder(), juce::String::fromUTF8("Search 3 qubs…"));
}

TEST_F(LibraryViewTest, ABrowseMapPickSelectsInTheBrowserAndLiftsTheFavouritesFilter)
{
    const auto file = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("Picked.qub");
    // The picked path has to be a real file, because a pick that names a folder is ignored, as the
    // end of this test shows.
    ASSERT_TRUE(file.replaceWithText("x"));
    view.matchModel.setLaneList(core::Lane::Snare, {row("Other")});
    // Gives the match model a selection of its own, to show that a pick in the browse map leaves
    // it alone.
    view.matchModel.select("/lib/Other.qub", std::nullopt, false);
    view.matchModel.shared.filters.favouritesOnly = true;

    view.browseMap.onEntryClicked(core::Lane::Snare, row("Picked", file.getFullPathName().toStdString()));
    ASSERT_TRUE(view.browseModel.shared.selection.has_value());
    EXPECT_EQ(view.browseModel.shared.selection->path, file.getFullPathName().toStdString());
    EXPECT_FALSE(view.matchModel.shared.filters.favouritesOnly);
    ASSERT_TRUE(view.matchModel.shared.selection.has_value());
    EXPECT_EQ(view.matchModel.shared.selection->path, "/lib/Other.qub");

    // The temp folder exists but is not a file, so the earlier pick stays selected.
    view.browseMap.onEntryClicked(core::Lane::Snare,
                                  row("Folder", file.getParentDirectory().getFullPathName().toStdString()));
    EXPECT_EQ(view.browseModel.shared.selection->path, file.getFullPathName().toStdString());
}

TEST_F(LibraryViewTest, ControlsOfViewsStillToComeShowOnlyOnceTheirHooksAreSet)
{
    struct Case {
        const char* title;
        std::function<void(LibraryPage&)> fill;
    };
    struct NoSetEditor : SetEditorLauncher {
        void editLoadedSet() override {}
        void newSet() override {}
    };
    // Static, so that the lambda below can use it without a capture and the pointer outlives each
    // page it is given to.
    static NoSetEditor setEditor;
    const auto launcher = [](LibraryPage& t) { t.view.setEditor = &setEditor; };
    const std::vector<Case> cases{
        {"Library edit QUB", launcher},
        {"Library new QUB", launcher},
        {"Store", [](LibraryPage& t) { t.view.openStorePage = [] {}; }},
        {"Store",
         [](LibraryPage& t) {
             // Setting the factory is enough to show the chip. It may return nothing, since the
             // test never opens the store.
             t.view.makeStoreModal = [](LibraryViewModel&, std::function<void()>, std::function<void(float)>) {
                 return std::unique_ptr<juce::Component>();
             };
         }},
        {"Community",
         [](LibraryPage& t) {
             t.installCommunity();
             t.view.setCommunityAvailable(true);
         }},
    };
    for (const auto& [title, fill] : cases) {
        // Each case gets its own page, because a hook set by an earlier case would already show
        // the control.
        LibraryPage fresh;
        fresh.view.resized();
        EXPECT_EQ(gui::findControl(fresh.stage, title), nullptr) << title;
        // Measured while the chip is hidden; once it shows, the box has to be narrower.
        const int searchWidth = fresh.view.searchRow.searchBox.getWidth();
        fill(fresh);
        fresh.view.resized();
        EXPECT_NE(gui::findControl(fresh.stage, title), nullptr) << title;
        // The titles are C strings, so comparing them directly would compare pointers.
        if (std::string_view(title) == "Store") {
            EXPECT_LT(fresh.view.searchRow.searchBox.getWidth(), searchWidth)
                << "the hidden chip's room went to the search";
        }
    }
}

TEST_F(LibraryViewTest, CommunityAskedForBeforeItIsAvailableOpensOnceItIs)
{
    // The wish and the mode in force are kept apart: modeName reports what was asked for, while
    // the model stays on the map until the community is available.
    view.setCommunityMode(true);
    EXPECT_EQ(view.matchModel.shared.mode, "map");
    EXPECT_EQ(view.modeName(), "community");

    auto& community = installCommunity();
    view.setCommunityAvailable(true);
    EXPECT_EQ(view.matchModel.shared.mode, "community");
    EXPECT_EQ(view.searchRow.radio.segmentCount(), 3);
    // Without agreed terms the card takes the pane's place, and the search row goes.
    EXPECT_TRUE(community.terms.isVisible());
    EXPECT_FALSE(community.paneView.isVisible());
    EXPECT_FALSE(view.searchRow.isVisible());
    EXPECT_EQ(community.activations, 0);

    // Agreement is stored and swaps the card for the pane at once. The community is activated only
    // now, not while the card was showing.
    community.onTermsAgreed();
    EXPECT_EQ(state.communityTermsAgreed(), 1);
    EXPECT_TRUE(community.paneView.isVisible());
    EXPECT_FALSE(community.terms.isVisible());
    EXPECT_EQ(community.activations, 1);

    // In community mode typing goes to the community's search and must not leak into the filter of
    // the match model.
    gui::typeInto(view.searchRow.searchBox.field(), "snare");
    EXPECT_EQ(community.searches, juce::StringArray("snare"));
    EXPECT_TRUE(view.matchModel.shared.filters.searchText.empty());
    view.syncFromModel();
    EXPECT_EQ(view.searchRow.searchBox.getText(), "community query");
    EXPECT_EQ(view.searchRow.searchBox.getPlaceholder(), "Search the community");

    // Losing the community falls back to the map and deactivates it once, but the wish survives,
    // so it can open again later.
    view.setCommunityAvailable(false);
    EXPECT_EQ(view.matchModel.shared.mode, "map");
    EXPECT_EQ(view.modeName(), "community");
    EXPECT_EQ(community.deactivations, 1);
}

TEST_F(LibraryViewTest, CommunityDotsWaitForTheTerms)
{
    installCommunity();
    view.setCommunityAvailable(true);
    struct TermsFrame : LibraryPageFrame {
        std::function<void()> continuation;
        // Parks the continuation instead of asking, which lets the test look at the state between
        // the question and the answer.
        void askCommunityTerms(std::function<void()> onAgreed) override { continuation = std::move(onAgreed); }
        void showModal(std::unique_ptr<juce::Component>) override {}
        void storeModalClosed() override {}
        void autoPreviewChanged(bool) override {}
        void heatmapChanged(bool) override {}
    } frame;
    view.frame = &frame;
    auto& continuation = frame.continuation;
    std::vector<bool> reported;
    view.onMapCommunityChanged = [&](bool on) { reported.push_back(on); };

    view.matchMap.onCommunityChanged(true);
    EXPECT_FALSE(view.matchMap.communityShown);
    ASSERT_TRUE(continuation);
    EXPECT_TRUE(reported.empty());
    continuation();
    EXPECT_TRUE(view.matchMap.communityShown);
    EXPECT_TRUE(state.getBoolValue("ui.library.mapCommunity", false));

    // Emptied so that a new question would be noticed. Switching the dots off asks nothing and is
    // reported straight away.
    continuation = nullptr;
    view.matchMap.onCommunityChanged(false);
    EXPECT_FALSE(continuation);
    EXPECT_EQ(reported, (std::vector<bool>{true, false}));
}

TEST_F(LibraryViewTest, ModeFollowsTheRadioAndIsRemembered)
{
    view.searchRow.radio.onModeChosen("browser");
    EXPECT_EQ(view.matchModel.shared.mode, "browser");
    EXPECT_EQ(state.libraryViewMode(), "browser");
    EXPECT_TRUE(view.fileBrowser.isVisible());
    EXPECT_TRUE(view.browseMap.isVisible());
    EXPECT_FALSE(view.rankedList.isVisible());
    EXPECT_FALSE(view.matchMap.isVisible());

    // A second view over the same state stands for the next start: it has to come up in the stored
    // mode.
    LibraryView another(state, ticker);
    EXPECT_EQ(another.matchModel.shared.mode, "browser");
}

} // namespace
} // namespace bt6::ui::library
