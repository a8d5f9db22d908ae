/*
 * Checks what the library model does when a row is activated, favoured, bought or described in
 * text, without any pane. Rig serves as the model's sets and previews hooks and records what it is
 * asked to load and audition, on a clock that moves only when a test moves it. Most tests start
 * from its snare list of three sets and a store offer at index 3. The store tests add a Checkout
 * and walk one purchase through its states in order: open, buy, started, progress, installed or
 * failed.
 */
#include "ui/library/model/LibraryViewModel.h"

#include "ui/library/support/LibraryRows.h"
#include "ui/library/support/QuietLibrary.h"

#include <gtest/gtest.h>

namespace bt6::ui::library {
namespace {

using logic::ListPreviewGesture;
using test::articulationRow;
using test::offer;
using test::row;

// The model is handed gestures as bytes, so the casts are made once here.
constexpr auto click = static_cast<std::uint8_t>(ListPreviewGesture::Click);
constexpr auto step = static_cast<std::uint8_t>(ListPreviewGesture::Step);

/// A model whose sets and previews record loads and previews, on a clock the test moves.
struct Rig : test::QuietSets, test::QuietPreviews {
    LibraryViewModel model;
    // Time stands still between calls, so two activations without a change to it happen in the
    // same millisecond.
    std::uint32_t now = 1000;
    bool autoPreview = true;
    // Valid and with nothing playing; together with autoPreview this lets auditions through unless
    // a test says otherwise.
    logic::ListPreviewTransport transport{.valid = true};
    std::vector<std::pair<int, std::string>> loads, previews;
    // Runs parallel to previews: the entry at a given position belongs to the preview at the same
    // position.
    std::vector<int> articulations;

    Rig()
    {
        // The extra spaces around the price are deliberate: the button text must show it trimmed,
        // as "$49". The offer's index, 3, is used by the store tests.
        model.setLaneList(core::Lane::Snare, {row("A"), row("B"), row("C"), offer("Deluxe", "Kit \xC2\xB7  $49 ")});
        model.hooks.sets = this;
        model.hooks.previews = this;
    }

    void loadEntry(int lane, const QubEntry& entry) override { loads.emplace_back(lane, entry.name); }
    void previewEntry(int lane, const QubEntry& entry, int articulation) override
    {
        previews.emplace_back(lane, entry.name);
        articulations.push_back(articulation);
    }
    std::uint32_t nowMs() override { return now; }
    bool autoPreviewEnabled() override { return autoPreview; }
    logic::ListPreviewTransport previewTransport() override { return transport; }
};

// Loads happen on each activation; only auditions are held back. A plays at 1000. B at 1100 comes
// too soon. C at 1250 is 250 ms after A's audition and plays. The click on C at 1550, 300 ms
// later, is still silent, and the one at 1650 plays.
TEST(LibraryActivation, StepsAndClicksAreDebounced)
{
    Rig rig;
    rig.model.activateRow(0, step);
    rig.now += 100;
    rig.model.activateRow(1, step);
    rig.now += 150;
    rig.model.activateRow(2, step);
    rig.now += 300;
    rig.model.activateRow(2, click);
    EXPECT_EQ(rig.loads.size(), 4u);
    EXPECT_EQ(rig.previews, (std::vector<std::pair<int, std::string>>{{1, "A"}, {1, "C"}}));
    rig.now += 100;
    rig.model.activateRow(2, click);
    EXPECT_EQ(rig.previews.size(), 3u) << "400 ms after the last preview of the same row";
}

TEST(LibraryActivation, AutomaticPreviewNeedsTheSettingAndSilence)
{
    // Each row changes the conditions for an automatic audition. The host's transport counts only
    // inside a host; standalone, the player's own transport counts instead.
    const struct {
        const char* what;
        bool autoPreview;
        logic::ListPreviewTransport transport;
        bool previews;
    } cases[]{
        {"setting off", false, {.valid = true}, false},
        {"no transport answer", true, {.valid = false}, false},
        {"host plays", true, {.valid = true, .hostPlaying = true}, false},
        {"standalone ignores the host", true, {.valid = true, .standalone = true, .hostPlaying = true}, true},
        {"standalone player plays", true, {.valid = true, .standalone = true, .playerPlaying = true}, false},
    };
    for (const auto& c : cases) {
        Rig rig;
        rig.autoPreview = c.autoPreview;
        rig.transport = c.transport;
        rig.model.activateRow(0, click);
        // The load must happen in each case, whatever becomes of the audition.
        EXPECT_EQ(rig.loads.size(), 1u) << c.what;
        EXPECT_EQ(rig.previews.size(), c.previews ? 1u : 0u) << c.what;
    }
}

TEST(LibraryActivation, NothingToAuditionIsNeverAuditioned)
{
    Rig rig;
    // A known count of zero means there is nothing to play, whereas an unknown count would not
    // rule out an audition. It is set on the shown list directly, after the rig has filled it.
    rig.model.lanes.shown[core::Lane::Snare][0].previewCountKnown = true;
    rig.model.lanes.shown[core::Lane::Snare][0].previewCount = 0;
    rig.model.activateRow(0, click);
    // An explicit request is refused as well, not only the automatic one.
    rig.model.previewRow(0, -1);
    EXPECT_EQ(rig.loads.size(), 1u);
    EXPECT_TRUE(rig.previews.empty());
}

TEST(LibraryActivation, FileBrowserPreviewAuditionsTheListedEntryOnTheCurrentLane)
{
    Rig rig;
    // The 3 is the entry's articulation, which the model can only know from its list; the entry
    // made from the file path does not bring it along.
    QubEntry listed = row("Ride", "/lib/ride.qub", 3);
    rig.model.setLaneList(core::Lane::Ride, {listed});
    const auto& articulations = rig.articulations;
    rig.model.previewEntryByPath(QubEntry::fromFile("/lib/ride.qub"), click);
    // Same file at the same moment, so this one is held back.
    rig.model.previewEntryByPath(QubEntry::fromFile("/lib/ride.qub"), click);
    rig.now += 500;
    // 500 ms later the pause is long over, so it is the Return gesture itself that keeps this
    // silent.
    rig.model.previewEntryByPath(QubEntry::fromFile("/lib/ride.qub"),
                                 static_cast<std::uint8_t>(ListPreviewGesture::Return));
    // A file that no list holds is auditioned as given, with articulation -1.
    rig.model.previewEntryByPath(QubEntry::fromFile("/elsewhere/x.wav"), click);
    // Both go to the snare, the current lane, even though Ride is listed on the ride lane.
    EXPECT_EQ(rig.previews, (std::vector<std::pair<int, std::string>>{{core::Lane::Snare, "Ride"},
                                                                      {core::Lane::Snare, "/elsewhere/x"}}));
    EXPECT_EQ(articulations, (std::vector<int>{3, -1}));
}

TEST(LibraryActivation, SingleLaneModeLoadsIntoTheCurrentLane)
{
    Rig rig;
    rig.model.setLaneList(core::Lane::Ride, {row("Ride")});
    // The hat lane has no sets of its own here, but its category also shows the ride's, so row 0
    // is Ride.
    rig.model.setLane(core::Lane::Hat, false);
    rig.model.activateRow(0, 0);
    // The same row now goes to the current lane, the hat, instead of the lane it is listed on.
    rig.model.singleLaneMode = true;
    rig.model.activateRow(0, 0);
    EXPECT_EQ(rig.loads,
              (std::vector<std::pair<int, std::string>>{{core::Lane::Ride, "Ride"}, {core::Lane::Hat, "Ride"}}));
}

/// The cymbals picked on the snare lane: the list shows them with none chosen, since the lane still plays its snare,
/// and a click loads the one clicked into its own lane.
TEST(LibraryActivation, AChosenCategoryHighlightsNoSetUntilOneIsPicked)
{
    Rig rig;
    rig.model.setLaneList(core::Lane::Hat, {row("Hat")});
    rig.model.setLaneList(core::Lane::Ride, {row("Ride")});
    // Tells the model what the lane plays, which selects the matching row without loading
    // anything.
    rig.model.noteLoaded(core::Lane::Snare, "/lib/A.qub", std::nullopt, std::nullopt);
    ASSERT_NE(rig.model.currentEntry(), nullptr);
    ASSERT_EQ(rig.model.currentEntry()->name, "A");

    rig.model.setMapGroup(cymbalMapGroup);
    EXPECT_EQ(rig.model.currentEntry(), nullptr);
    EXPECT_TRUE(rig.loads.empty());

    // The category joins the lists of several lanes, so a position in the ride list has to be
    // turned into a row of the joined list first.
    rig.model.activateRow(rig.model.rowIndexOf(core::Lane::Ride, 0), click);
    ASSERT_NE(rig.model.currentEntry(), nullptr);
    EXPECT_EQ(rig.model.currentEntry()->name, "Ride");
    EXPECT_EQ(rig.loads, (std::vector<std::pair<int, std::string>>{{core::Lane::Ride, "Ride"}}));
}

TEST(LibraryActivation, AnOfferOpensTheStoreInsteadOfLoading)
{
    Rig rig;
    struct StoreOpenings : LibraryModelListener {
        int count = 0;
        void storeRowOpened(LibraryViewModel&) override { ++count; }
    } opened;
    rig.model.addListener(opened);
    rig.model.activateRow(3, click);
    // A click on the map takes the same way as one in the list, which makes two openings in all.
    rig.model.clickMapRow(3);
    EXPECT_TRUE(rig.loads.empty());
    EXPECT_EQ(opened.count, 2);
    EXPECT_TRUE(rig.model.store.open);
    EXPECT_EQ(rig.model.store.index, 3);
}

TEST(LibraryActivation, RandomPickSkipsOffersAndLoadsNothing)
{
    Rig rig;
    // A draw just below 1 must land on the last row, D, and not run past the end.
    rig.model.randomUnit = [] { return 0.999; };
    rig.model.setLaneList(core::Lane::Snare, {row("A"), offer("Deluxe", ""), row("B"), row("C"), row("D")});
    rig.model.pickRandomRow();
    EXPECT_EQ(rig.model.currentEntry()->name, "D");
    // Without a source of random numbers the pick falls on the first row, A.
    rig.model.randomUnit = nullptr;
    rig.model.pickRandomRow();
    EXPECT_EQ(rig.model.currentEntry()->name, "A");
    EXPECT_TRUE(rig.loads.empty());
}

TEST(LibraryActivation, FavouriteMarksEveryCopyHereAndInThePeer)
{
    LibraryViewModel page, pane;
    // The same set stands in two lanes of both models, which makes four copies to mark.
    for (auto* model : {&page, &pane}) {
        model->setLaneList(core::Lane::Snare, {row("A")});
        model->setLaneList(core::Lane::Kick, {row("A")});
    }
    // The link lets a change made in the page reach the pane; only the page is given a hook.
    LibraryViewModel::linkPeers(page, pane);
    struct Toggles final : test::QuietSets {
        std::vector<std::pair<int, int>> toggled;
        void favouriteToggled(int lane, int index) override { toggled.emplace_back(lane, index); }
    } sets;
    const auto& toggled = sets.toggled;
    page.hooks.sets = &sets;
    page.toggleFavourite(0);
    // Four copies change, but the hook hears of it once, for the row that was toggled.
    EXPECT_EQ(toggled, (std::vector<std::pair<int, int>>{{core::Lane::Snare, 0}}));
    for (auto* model : {&page, &pane})
        for (int lane : {core::Lane::Kick, core::Lane::Snare})
            EXPECT_TRUE(model->laneList(lane)[0].favourite);
}

TEST(LibraryActivation, FavouriteOfARowOutsideTheListMarksNothing)
{
    LibraryViewModel model;
    model.setLaneList(core::Lane::Snare, {row("A"), row("B"), row("C")});
    model.setLaneList(core::Lane::Kick, {row("K")});
    model.setMapGroup(0); // the kick's map, on the snare lane
    // Row 2 exists in the snare list of three but not in the kick list of one that is shown. The
    // index must be checked against the shown rows, or the snare's C would be marked.
    model.toggleFavourite(2);
    ASSERT_EQ(model.laneList(core::Lane::Snare).size(), 3u);
    for (const QubEntry& entry : model.laneList(core::Lane::Snare))
        EXPECT_FALSE(entry.favourite) << entry.name;
}

/// A checkout that starts every purchase and records the cancelled ones.
struct Checkout final : StoreCheckout {
    std::vector<int> cancelled;
    // True means the purchase is under way, so the tests drive the later steps by hand.
    bool startPurchase(int, int, const QubEntry&) override { return true; }
    void pumpPurchase(LibraryViewModel&) override {}
    void purchaseCancelled(int, int index) override { cancelled.push_back(index); }
};

TEST(LibraryStoreRow, PurchaseRunsThroughItsStates)
{
    Rig rig;
    Checkout checkout;
    const auto& cancelled = checkout.cancelled;
    rig.model.hooks.checkout = &checkout;
    rig.model.openStoreRow(core::Lane::Snare, 3);
    EXPECT_EQ(rig.model.storeButtonText(), "BUY \xC2\xB7 $49");
    // The button reads as purchasing until purchaseStarted is called; after that it shows the
    // download.
    ASSERT_TRUE(rig.model.buyStoreOffer());
    EXPECT_EQ(rig.model.storeButtonText(), "PURCHASING\xE2\x80\xA6");
    rig.model.purchaseStarted();
    rig.model.purchaseProgress(70);
    // Progress never runs backwards: after 70 a report of 50 is ignored.
    rig.model.purchaseProgress(50);
    EXPECT_EQ(rig.model.storeButtonText(), "DOWNLOADING 70%");
    // Values above 100 are capped, both in the store's state and on the entry, which keeps its own
    // copy.
    rig.model.purchaseProgress(250);
    EXPECT_EQ(rig.model.store.percent, 100);
    EXPECT_EQ(rig.model.storeEntry()->percent, 100);
    rig.model.closeStoreModal();
    EXPECT_TRUE(cancelled.empty()) << "a download is not cancelled by closing";

    rig.model.openStoreRow(core::Lane::Snare, 3);
    EXPECT_EQ(rig.model.store.state, LibraryViewModel::storeDownloading) << "the entry remembers its download";
    rig.model.purchaseInstalled();
    EXPECT_EQ(rig.model.storeButtonText(), "INSTALLED \xE2\x9C\x93");
    // An installed offer cannot be bought again.
    EXPECT_FALSE(rig.model.buyStoreOffer());
}

TEST(LibraryStoreRow, ClosingWhilePurchasingCancels)
{
    Rig rig;
    Checkout checkout;
    const auto& cancelled = checkout.cancelled;
    rig.model.hooks.checkout = &checkout;
    rig.model.openStoreRow(core::Lane::Snare, 3);
    rig.model.buyStoreOffer();
    // purchaseStarted has not been called yet, so closing cancels the purchase at index 3 and
    // clears the entry's purchasing mark. Once the download runs, closing leaves it alone, as the
    // test above shows.
    rig.model.closeStoreModal();
    EXPECT_EQ(cancelled, std::vector<int>{3});
    EXPECT_FALSE(rig.model.laneList(core::Lane::Snare)[3].purchasing);
    EXPECT_FALSE(rig.model.store.open);
}

TEST(LibraryStoreRow, FailureLeavesItsTextAndTheOfferBuyable)
{
    Rig rig;
    Checkout checkout;
    rig.model.hooks.checkout = &checkout;
    rig.model.openStoreRow(core::Lane::Snare, 3);
    rig.model.buyStoreOffer();
    rig.model.purchaseStarted();
    rig.model.purchaseFailed("The download broke off.");
    // Back to the offer state with the mark cleared, so the user can try again while the error
    // text stays on show.
    EXPECT_EQ(rig.model.store.state, LibraryViewModel::storeOffer);
    EXPECT_EQ(rig.model.store.error, "The download broke off.");
    EXPECT_FALSE(rig.model.storeEntry()->purchasing);
}

TEST(LibraryStoreRow, AnOfferWithoutAPriceShowsNoPrice)
{
    // One detail has no separator at all, the other has only blanks behind it; neither may leave a
    // dangling separator on the button.
    for (const char* detail : {"Kit", "Kit \xC2\xB7   "}) {
        Rig rig;
        rig.model.lanes.shown[core::Lane::Snare][3].detail = detail;
        rig.model.openStoreRow(core::Lane::Snare, 3);
        EXPECT_EQ(rig.model.storeButtonText(), "BUY") << detail;
    }
    // With no store row open there is no entry to take a price from, and the text must still be
    // usable.
    LibraryViewModel closed;
    EXPECT_EQ(closed.storeButtonText(), "BUY");
}

TEST(LibraryTexts, PlaceholderMarkerAndPrompt)
{
    Rig rig;
    // Three sets and the offer: offers are counted too.
    EXPECT_EQ(rig.model.searchPlaceholder(), "Search 4 qubs\xE2\x80\xA6");
    // The articulation row points into the file of Ride, and Crash lists that file again, so these
    // three rows add one to the count: 4 + 1 = 5.
    rig.model.setLaneList(core::Lane::Ride, {row("Ride"), articulationRow("Ride Bell", "/lib/Ride.qub", 2)});
    rig.model.setLaneList(core::Lane::Crash, {row("Ride")});
    EXPECT_EQ(rig.model.searchPlaceholder(), "Search 5 qubs\xE2\x80\xA6") << "one file in both cymbal lanes";
    EXPECT_EQ(rig.model.recordedLabel(), "RECORDED SNARE");
    rig.model.feed.recordedLane = core::Lane::Hat;
    EXPECT_EQ(rig.model.recordedLabel(), "RECORDED HI-HAT");

    EXPECT_EQ(rig.model.rankPrompt(), "Play the snare and stop to rank these.");
    rig.model.feed.rankLane = core::Lane::Snare;
    rig.model.feed.rankFlag = true;
    // Changes to the rank fields of the feed are followed by a commit before the prompt is read.
    rig.model.commit();
    EXPECT_EQ(rig.model.rankPrompt(), "");
    rig.model.feed.rankLane = core::Lane::Kick;
    rig.model.commit();
    EXPECT_EQ(rig.model.rankPrompt(), "") << "a recording ranks every lane, whichever lane it was made on";
    rig.model.feed.rankFlag = false;
    rig.model.commit();
    EXPECT_EQ(rig.model.rankPrompt(), "Play the snare and stop to rank these.");
}

TEST(LibraryTexts, PromptNamesTheDrumOfTheCategoryShown)
{
    Rig rig;
    // The categories come out of order, with the snare's own last, to show that the prompt follows
    // the category and returns to the lane's drum.
    const std::pair<int, const char*> cases[]{{0, "Play the kick and stop to rank these."},
                                              {2, "Play the toms and stop to rank these."},
                                              {3, "Play the hi-hat and stop to rank these."},
                                              {1, "Play the snare and stop to rank these."}};
    for (const auto& [group, prompt] : cases) {
        rig.model.setMapGroup(group);
        EXPECT_EQ(rig.model.rankPrompt(), prompt) << "category " << group << " on the snare lane";
    }
    rig.model.setLane(core::Lane::Ride, false);
    // Category 3 holds both hat and ride. It names the hi-hat when seen from the snare, but the
    // lane's own drum when the current lane belongs to it.
    rig.model.setMapGroup(3);
    EXPECT_EQ(rig.model.rankPrompt(), "Play the ride and stop to rank these.") << "the lane's own category";
}

TEST(LibraryTexts, OutsideLibraryNameOfASetNoListHolds)
{
    Rig rig;
    // No list holds this path, so the name is taken from the file, without folder or extension.
    rig.model.noteLoaded(core::Lane::Snare, "/elsewhere/Odd Snare.qub", std::nullopt, std::nullopt);
    EXPECT_EQ(rig.model.outsideLibraryName(), "Odd Snare");
    rig.model.noteLoaded(core::Lane::Snare, "/lib/A.qub", std::nullopt, std::nullopt);
    EXPECT_EQ(rig.model.outsideLibraryName(), "");

    // A lane that plays no set, as when the set that its session names did not load, has nothing outside.
    rig.model.noteLoaded(core::Lane::Snare, "/elsewhere/Odd Snare.qub", std::nullopt, std::nullopt);
    // Forgetting another lane's set must not touch the name shown for the current lane.
    rig.model.forgetLoaded(core::Lane::Kick);
    EXPECT_EQ(rig.model.outsideLibraryName(), "Odd Snare");
    rig.model.forgetLoaded(core::Lane::Snare);
    EXPECT_EQ(rig.model.outsideLibraryName(), "");
}

TEST(LibraryTexts, CommunityUpdatesAreFoundByNormalisedPath)
{
    LibraryViewModel model;
    EXPECT_TRUE(model.setCommunityUpdates({{"/lib/kits/A.qub", CommunityUpdate{}}}));
    // The result says whether anything changed, so handing over the same updates again gives
    // false.
    EXPECT_FALSE(model.setCommunityUpdates({{"/lib/kits/A.qub", CommunityUpdate{}}}));
    EXPECT_NE(model.communityUpdateFor("/lib/kits/A.qub"), nullptr);
    // The detour through /lib/other/.. leads to the same file once the path is normalised.
    EXPECT_NE(model.communityUpdateFor("/lib/other/../kits/A.qub"), nullptr);
    EXPECT_EQ(model.communityUpdateFor("/lib/kits/B.qub"), nullptr);
    EXPECT_EQ(model.communityUpdateFor(""), nullptr);
}

} // namespace
} // namespace bt6::ui::library
