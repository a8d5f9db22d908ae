/*
 * Drives a real pane on a desktop stage and checks its model, its controls and the hook calls it
 * makes. Rig is both the fixture and the hooks: it stores each catalog request with its callback,
 * so a test can take one out and answer it late, out of order or with a failure. Other hooks add a
 * line to `calls` or return plain fields that the test sets, and syncFromHooks makes the pane read
 * those fields again. Tests that change the model directly call afterNavigation so that the pane
 * follows.
 */
#include "ui/community/CommunityPane.h"
#include "ui/community/PaneMenus.h"
#include "ui/community/ServiceState.h"

#include "ui/community/GridPainter.h"

#include "support/MessageLoop.h"
#include "support/gui/Controls.h"
#include "support/gui/QuietCommunity.h"
#include "support/gui/Stage.h"

#include <gtest/gtest.h>

namespace bt6::ui::community {
namespace {

namespace cs = core::store::community;
using Kind = logic::CommunityModel::FetchKind;
using logic::LoadState;
using Code = cs::CommunityStatus::Code;

logic::QubSummary row(const std::string& id)
{
    logic::QubSummary r;
    r.id = id;
    r.name = "Set " + id;
    r.drum = "kick";
    r.handle = "maker";
    r.preview = cs::Preview{0, "hard", "https://cdn.example/community-preview/" + id};
    return r;
}

// A total of 0 stands for the number of items given. pageOf(6, "t") holds t0 to t5 with a total of
// 6, while pageOf(40, "a", 200) says that 160 more rows remain.
cs::CatalogPage pageOf(int count, const std::string& prefix, std::uint64_t total = 0)
{
    cs::CatalogPage page;
    page.total = total != 0 ? total : static_cast<std::uint64_t>(count);
    for (int i = 0; i < count; ++i) {
        cs::CatalogItem item;
        item.qub = row(prefix + std::to_string(i));
        page.items.push_back(item);
    }
    return page;
}

/// A shown pane whose catalog requests wait until the test answers them.
struct Rig : test::QuietCatalog, test::QuietSignIn, test::QuietDownloads, test::QuietLanes, test::QuietPreviews {
    struct Request {
        cs::CatalogQuery query;
        Answered<cs::CatalogPage> answer;
    };

    test::Stage stage{1400, 900};
    // Declared after the stage it is shown on, so it is destroyed first.
    CommunityPane pane;
    // In order of arrival. A request leaves the list when take hands it out, so an empty list
    // means that the pane has asked for nothing else.
    std::vector<Request> requests;
    // Tests compare this with exact lists, so the wording and the order of the entries matter.
    std::vector<std::string> calls;
    std::map<std::string, logic::DownloadView> downloads;
    std::map<std::string, std::string> paths;
    bool signedIn = false;
    std::string playing;
    bool audible = false;

    Rig()
    {
        stage.show(pane);
        // A component counts as showing once it is on the desktop as well as visible, so this
        // comes before the wait.
        stage.addToDesktop(0);
        test::pumpUntil([this] { return pane.isShowing(); }, 5000);
        // The hooks go in before activation, so the first tick already finds a catalog to ask.
        pane.setHooks(hooks());
        pane.activate();
        test::pumpUntil([this] { return requests.size() >= 2; }, 5000); // the first tick asks
    }

    ~Rig()
    {
        // The fields that the hooks read are declared after the pane and so are destroyed before
        // it. The pane is stopped here, while they still exist.
        pane.deactivate();
        stage.removeFromDesktop();
    }

    // Sharing and My Shares stay unset, which hides their controls. A test that needs one adds it
    // to the result and sets the hooks again.
    CommunityHooks hooks()
    {
        CommunityHooks h;
        h.catalog = this;
        h.account = this;
        h.downloads = this;
        h.lanes = this;
        h.previews = this;
        return h;
    }

    void fetchCatalog(cs::CatalogQuery query, Answered<cs::CatalogPage> done) override
    {
        // Nothing is answered here; the request waits until the test takes it.
        requests.push_back({std::move(query), std::move(done)});
    }
    bool isSignedIn() override { return signedIn; }
    void signIn() override { calls.push_back("sign in"); }
    // An id the test has not set gets a default view, and in localPathOf an empty path.
    logic::DownloadView downloadView(const std::string& id) override { return downloads[id]; }
    std::string localPathOf(const std::string& id) override { return paths[id]; }
    logic::GetAnswer getQub(const std::string& id) override
    {
        calls.push_back("get " + id);
        return logic::GetAnswer::started;
    }
    // Higher than the pane accepts on purpose: the test of get and load expects lane 5.
    int loadLane() override { return 9; }
    void loadIntoLane(int lane, const std::string& path) override
    {
        calls.push_back("load " + std::to_string(lane) + " " + path);
    }
    std::string playingPreviewKey() override { return playing; }
    bool isPreviewPlaying() override { return audible; }
    void playPreview(const std::string& key) override { calls.push_back("play " + key); }
    void stopPreview() override { calls.push_back("stop"); }

    /// The oldest request still waiting whose sort or ids say it is the trending rail's, the list's, and so on.
    Request take(const std::function<bool(const cs::CatalogQuery&)>& which)
    {
        for (auto it = requests.begin(); it != requests.end(); ++it)
            if (which(it->query)) {
                // Moved out before the erase, which destroys the element.
                auto request = std::move(*it);
                requests.erase(it);
                return request;
            }
        // Records a failure without stopping the test, which goes on with an empty request.
        ADD_FAILURE() << "no such request";
        return {};
    }

    // The page size counts as well as the sort, because the full list can also be sorted by
    // trending: it asks for 40 rows, the home page's list for 8.
    static bool isTrending(const cs::CatalogQuery& q) { return q.sort == "trending" && q.per_page == 8; }
    static bool isRail(const cs::CatalogQuery& q) { return q.collections; }
    static bool isList(const cs::CatalogQuery& q) { return q.per_page == 40 && !q.collections; }

    // Delivers the answer and then handles the pending messages, so that work the pane has posted
    // is done before the test looks.
    void answer(Request request, cs::CommunityStatus status, cs::CatalogPage page)
    {
        request.answer(status, std::move(page));
        test::pumpPending();
    }

    // The layout is changed in the model behind the pane's back, so afterNavigation is needed to
    // update the controls and ask for the list.
    void toFilteredList()
    {
        pane.model().setLayout(logic::CatalogLayout::List);
        pane.afterNavigation();
    }
};

// A default status means success.
const auto ok = cs::CommunityStatus{};
const auto offline = cs::CommunityStatus::make(Code::Offline, 0);

TEST(CommunityPane, ShowingAsksForTheHomeListsAndFillsTheGridFromTheAnswers)
{
    Rig rig;
    // The constructor waits for at least two requests; this makes sure that there is no third.
    ASSERT_EQ(rig.requests.size(), 2u);
    rig.answer(rig.take(Rig::isTrending), ok, pageOf(6, "t"));
    auto rail = rig.take(Rig::isRail);
    cs::CatalogPage collections;
    for (int i = 0; i < 6; ++i) {
        cs::CatalogItem item;
        item.kind = cs::CatalogItem::Kind::Collection;
        item.collection.id = "c" + std::to_string(i);
        collections.items.push_back(item);
    }
    rig.answer(std::move(rail), ok, collections);

    // Each answer held six items, yet the grid lays out four cards and the rail keeps four
    // collections.
    EXPECT_EQ(rig.pane.gridLayout().cards.size(), 4u);
    EXPECT_EQ(rig.pane.model().rails().collections().size(), 4u);
    EXPECT_TRUE(rig.requests.empty()) << "nothing more is due";
}

TEST(CommunityPane, AMissingFetchHookShowsTheUnavailableCard)
{
    // Built without Rig, whose constructor would set the hooks. The order of showing, activating
    // and taking down is the same.
    test::Stage stage{1200, 800};
    CommunityPane pane;
    stage.show(pane);
    stage.addToDesktop(0);
    test::pumpUntil([&] { return pane.isShowing(); }, 5000);
    pane.activate();
    EXPECT_TRUE(test::pumpUntil([&] { return pane.model().rails().trendingState() == LoadState::Unavailable; }, 5000));
    EXPECT_EQ(serviceStateTexts(LoadState::Unavailable).title,
              juce::String::fromUTF8("The Community isn\xe2\x80\x99t available right now"));
    pane.deactivate();
    stage.removeFromDesktop();
}

TEST(CommunityPane, TryAgainAfterAnOfflineAnswerAsksOnceMore)
{
    Rig rig;
    rig.answer(rig.take(Rig::isTrending), offline, {});
    EXPECT_EQ(rig.pane.model().rails().trendingState(), LoadState::Offline);

    juce::Image image(juce::Image::ARGB, rig.pane.gridCanvas.getWidth(), rig.pane.gridCanvas.getHeight(), true);
    juce::Graphics g(image);
    // The page is painted before the click, in the offline state, so that the grid has drawn its
    // retry button. The call below draws the same card in the same bounds to learn where that
    // button is.
    rig.pane.gridCanvas.paint(g);
    const auto retry = paintServiceState(g, LoadState::Offline, rig.pane.gridCanvas.getLocalBounds());
    ASSERT_FALSE(retry.isEmpty());
    rig.pane.gridClick(retry.getCentre());
    // Succeeds only if the click made a new request, since the first one was taken out above.
    EXPECT_EQ(rig.take(Rig::isTrending).query.sort, "trending");
}

TEST(CommunityPane, AnAnswerToAnOlderListRequestChangesNothing)
{
    Rig rig;
    rig.toFilteredList();
    // Taken out but left unanswered, so that it is still open when the new sort sends a second
    // request.
    auto first = rig.take(Rig::isList);
    rig.pane.applySortChoice(logic::sortKey::newest);
    auto second = rig.take(Rig::isList);
    EXPECT_EQ(second.query.sort, "newest");
    // The older answer comes first and succeeds, but its rows must not appear under the new sort.
    rig.answer(std::move(first), ok, pageOf(3, "old"));
    EXPECT_TRUE(rig.pane.model().shownIds.empty());
    rig.answer(std::move(second), ok, pageOf(2, "new"));
    EXPECT_EQ(rig.pane.model().shownIds, (std::vector<std::string>{"new0", "new1"}));
}

TEST(CommunityPane, AScrollNearTheEndAsksForTheNextPageAndRetriesOneThatFailedOffline)
{
    Rig rig;
    // A lower pane leaves more of the 40 rows out of view, so there is something to scroll.
    rig.pane.setSize(1400, 600);
    rig.toFilteredList();
    // 40 of 200 rows: without the larger total no second page would be due.
    rig.answer(rig.take(Rig::isList), ok, pageOf(40, "a", 200));
    auto& view = rig.pane.listView;
    view.setViewPosition(0, rig.pane.listCanvas.getHeight());
    auto second = rig.take(Rig::isList);
    EXPECT_EQ(second.query.page, 2u);
    rig.answer(std::move(second), offline, {});
    EXPECT_EQ(rig.pane.model().listState, LoadState::Offline);
    EXPECT_EQ(rig.pane.model().shownIds.size(), 40u) << "the rows stay";

    // The view is already at the end, so it has to leave and come back for another scroll to
    // happen.
    view.setViewPosition(0, 0);
    view.setViewPosition(0, rig.pane.listCanvas.getHeight());
    EXPECT_EQ(rig.take(Rig::isList).query.page, 2u) << "the failed page is due again";
}

TEST(CommunityPane, TheShareMenuOpensAtItsButton)
{
    Rig rig;
    test::QuietSharing sharing;
    rig.pane.setHooks([&] {
        auto h = rig.hooks();
        h.sharing = &sharing;
        return h;
    }());
    // A click through the fixtures keeps the menu open: JUCE closes one at once in a program that is not in front.
    test::click(rig.pane.shareButton);
    juce::Component* menu = nullptr;
    // The menu opens as another child of the stage, so it is found as the visible child that is
    // not the pane.
    test::pumpUntil([&] {
        for (auto* child : rig.stage.getChildren())
            if (child != &rig.pane && child->isVisible())
                menu = child;
        return menu != nullptr;
    });
    ASSERT_NE(menu, nullptr);
    // Brought into the stage's coordinates, which are also the menu's.
    const auto button = rig.stage.getLocalArea(&rig.pane.shareButton, rig.pane.shareButton.getLocalBounds());
    // The menu must overlap the button sideways, and its top must lie within two button heights of
    // the button's lower edge. The exact place is left open.
    EXPECT_LT(menu->getX(), button.getRight());
    EXPECT_GT(menu->getRight(), button.getX());
    EXPECT_LT(std::abs(menu->getY() - button.getBottom()), button.getHeight() * 2);
    // Menus live apart from the pane, so an open one is closed and its messages handled before the
    // rig goes.
    juce::PopupMenu::dismissAllActiveMenus();
    test::pumpPending();
}

TEST(CommunityPane, TheToolbarFollowsTheViewAndANarrowPaneDropsTabsBeforeTheSortChip)
{
    Rig rig;
    test::QuietSharing sharing;
    rig.pane.setHooks([&] {
        auto h = rig.hooks();
        h.sharing = &sharing;
        return h;
    }());
    // Sharing belongs to the home view and the filters chip to the list, so the two change places
    // when the view does.
    EXPECT_TRUE(rig.pane.shareButton.isVisible());
    EXPECT_FALSE(rig.pane.filtersChip.isVisible());
    EXPECT_FALSE(rig.pane.mySharesChip.isVisible()) << "no my-shares hook";
    rig.toFilteredList();
    EXPECT_FALSE(rig.pane.shareButton.isVisible());
    EXPECT_TRUE(rig.pane.filtersChip.isVisible());

    // At 520 pixels the seven tabs no longer fit: some must remain, some must go, and those that
    // remain must end before the view switch.
    rig.pane.setSize(520, 600);
    int visibleTabs = 0;
    for (auto& tab : rig.pane.drumTabs)
        if (tab->isVisible()) {
            ++visibleTabs;
            EXPECT_LE(tab->getRight(), rig.pane.viewSwitch.getX());
        }
    EXPECT_GT(visibleTabs, 0);
    EXPECT_LT(visibleTabs, 7);
}

TEST(CommunityPane, ADrumTabOtherThanTheRecordedOneLeavesBestMatch)
{
    Rig rig;
    logic::RecordedDrum kick;
    rig.pane.model().setRecordedDrum(kick);
    // Choosing best match also selects the recorded drum's tab, here 1. Picking that tab again
    // keeps the sort, while tab 2 no longer fits the recording and the sort falls back to
    // trending.
    rig.pane.applySortChoice(logic::sortKey::bestMatch);
    EXPECT_EQ(rig.pane.model().filters().drum(), 1);
    rig.pane.selectDrumTab(1);
    EXPECT_EQ(rig.pane.model().filters().sort(), logic::sortKey::bestMatch);
    rig.pane.selectDrumTab(2);
    EXPECT_EQ(rig.pane.model().filters().sort(), logic::sortKey::trending);
    EXPECT_TRUE(rig.pane.drumTabs[2]->getToggleState());
}

TEST(CommunityPane, ChipRowClearEmptiesTheSearchBoxAndResetsEveryFilter)
{
    Rig rig;
    // Starts with text in it, so that an empty value at the end proves the callback was called.
    juce::String searchBox = "x";
    rig.pane.onSearchTextSet = [&](const juce::String& text) { searchBox = text; };
    // One choice for each of the three filters gives three chips in the order of this table.
    for (const auto filter : logic::minimumFilters)
        rig.pane.applyFilterChoice(filter, 4);
    const auto row = rig.pane.chipRowBounds();
    ASSERT_FALSE(row.isEmpty());
    const auto layout = layoutChipRow(rig.pane.model(), row);
    ASSERT_EQ(layout.chips.size(), 3u);
    EXPECT_EQ(layout.chips[1].filter, logic::MinimumFilter::RoundRobins);
    EXPECT_EQ(layout.clearBox.getX(), layout.chips[2].bounds.getRight() + 12);

    // A click on a chip removes that filter alone; its neighbour keeps the minimum of 4.
    test::click(rig.pane, layout.chips[1].bounds.getCentre());
    EXPECT_EQ(rig.pane.model().minimum(logic::MinimumFilter::RoundRobins), 0u);
    EXPECT_EQ(rig.pane.model().minimum(logic::MinimumFilter::DynamicGroups), 4u);

    // Laid out again, because the box has moved now that one chip is gone.
    test::click(rig.pane, layoutChipRow(rig.pane.model(), row).clearBox.getCentre());
    EXPECT_TRUE(rig.pane.model().isUnfiltered());
    EXPECT_TRUE(searchBox.isEmpty());
}

TEST(CommunityPane, GetAndLoadLoadsTheFileOnceItIsInTheLibraryAndForgetsAFailure)
{
    Rig rig;
    rig.answer(rig.take(Rig::isTrending), ok, pageOf(4, "t"));
    rig.signedIn = true;
    // The pane learns of the sign-in here; before that, pressing GET would not be the signed-in
    // case.
    rig.pane.syncFromHooks(false);
    // The flag asks for the file to be loaded into a lane once it has arrived. The lane is settled
    // at the press: the hook says 9 and 5 is kept.
    rig.pane.pressGet("t0", true);
    rig.pane.pressGet("t1", true);
    EXPECT_EQ(rig.calls, (std::vector<std::string>{"get t0", "get t1"}));
    EXPECT_EQ(rig.pane.waitingGets().at("t0"), 5) << "the lane is clamped";

    // One download ends well and the other fails. Both must leave the waiting list, and only t0,
    // which has a path, is loaded.
    rig.downloads["t0"] = {logic::DownloadView::InLibrary, 100};
    rig.downloads["t1"] = {logic::DownloadView::Failed, 0};
    rig.paths["t0"] = "/sets/t0.qub";
    rig.pane.syncFromHooks(false);
    // The second pass sees the same finished download and must not load it again.
    rig.pane.syncFromHooks(false);
    EXPECT_EQ(rig.calls.back(), "load 5 /sets/t0.qub");
    EXPECT_EQ(std::count(rig.calls.begin(), rig.calls.end(), "load 5 /sets/t0.qub"), 1);
    EXPECT_TRUE(rig.pane.waitingGets().empty());
}

TEST(CommunityPane, APreviewShowsAsPlayingUntilThePlayerStopsAfterPlayingIt)
{
    Rig rig;
    auto& playing = rig.playing;
    auto& audible = rig.audible;
    rig.pane.togglePreview("k1");
    // The player reports neither a key nor sound yet. That silence must not be taken for the end
    // of the preview.
    rig.pane.syncFromHooks(false);
    EXPECT_EQ(rig.pane.playingPreviewKey(), "k1") << "not started yet";
    playing = "k1";
    audible = true;
    rig.pane.syncFromHooks(false);
    // The key still reads k1, so it is the end of the sound, after it was once heard, that clears
    // the preview.
    audible = false;
    rig.pane.syncFromHooks(false);
    EXPECT_EQ(rig.pane.playingPreviewKey(), "");

    // The second press on the same key stops it. The earlier preview ended by itself, so there is
    // one stop in the list and not two.
    rig.pane.togglePreview("k2");
    rig.pane.togglePreview("k2");
    EXPECT_EQ(rig.calls, (std::vector<std::string>{"play k1", "play k2", "stop"}));
}

TEST(CommunityPane, GetAllSignsInOrQueuesAndShowsTheAveragePercent)
{
    Rig rig;
    auto& model = rig.pane.model();
    model.openCollection("c1");
    logic::CollectionPage collection;
    collection.qubs = {row("a"), row("b")};
    // The test answers this fetch itself, and the token ties the page to the request that the
    // model has open.
    const auto fetches = model.pendingFetches();
    ASSERT_EQ(fetches.size(), 1u);
    model.onCollectionPage(fetches[0].token, {}, collection);
    rig.pane.pressGetAll();
    // Signed out, the press leads to the sign-in and gets nothing.
    EXPECT_EQ(rig.calls, (std::vector<std::string>{"sign in"})) << "signed out";

    model.facts.setSignedIn(true);
    // The answer names a but its status is a refusal, so a must not be marked as downloading.
    rig.pane.applyGetAllAnswer(cs::CommunityStatus::make(Code::SignIn, 401), {"a"});
    EXPECT_EQ(model.downloadStateOf("a").state, logic::DownloadView::None);
    // The label averages over the collection's sets: (50 + 100) / 2 = 75.
    model.facts.setDownload("a", {logic::DownloadView::Downloading, 50});
    model.facts.setDownload("b", {logic::DownloadView::InLibrary, 100});
    EXPECT_EQ(model.getAllLabel(), "75%");
    rig.calls.clear();
    // With the downloads under way another press makes no call.
    rig.pane.pressGetAll();
    EXPECT_TRUE(rig.calls.empty());
}

TEST(CommunityPane, EscapeLeavesACollectionPage)
{
    Rig rig;
    rig.pane.model().openCollection("c1");
    rig.pane.afterNavigation();
    EXPECT_TRUE(rig.pane.backPill.isVisible());
    EXPECT_FALSE(rig.pane.rail.isVisible());
    EXPECT_TRUE(rig.pane.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    EXPECT_EQ(rig.pane.model().page, logic::CommunityPage::Browse);
    // On the browse page there is nothing left to leave, so the key is reported as unused and can
    // go on to other handlers.
    EXPECT_FALSE(rig.pane.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
}

TEST(CommunityPane, TheMySharesChipOpensThePageAndARowOpensTheCatalogWithTheWayBack)
{
    Rig rig;
    EXPECT_FALSE(rig.pane.mySharesChip.isVisible()); // no my-shares hook yet
    // Keeps the callback, so the test can check that opening the page asks once before any answer
    // is given.
    struct MyShares final : test::QuietMyShares {
        std::vector<Answered<cs::MineAnswer>> answers;
        void fetchMine(Answered<cs::MineAnswer> done) override { answers.push_back(std::move(done)); }
    } myShares;
    auto& answers = myShares.answers;
    auto hooks = rig.hooks();
    hooks.myShares = &myShares;
    rig.pane.setHooks(hooks);
    ASSERT_TRUE(rig.pane.mySharesChip.isVisible());
    int coverChanges = 0;
    rig.pane.onFullPageChanged = [&] { ++coverChanges; };

    test::click(rig.pane.mySharesChip);
    EXPECT_TRUE(rig.pane.showsMyShares());
    EXPECT_TRUE(rig.pane.mySharesPage().isVisible());
    EXPECT_FALSE(rig.pane.gridView.isVisible());
    EXPECT_EQ(coverChanges, 1);
    ASSERT_EQ(answers.size(), 1u);

    cs::MineAnswer mine;
    mine.handle = "drummer";
    cs::MineRow row;
    row.id = "k1";
    row.name = "Big Kick";
    row.state = cs::ShareState::Live;
    row.version = 1;
    mine.rows = {row};
    answers[0](ok, mine);
    EXPECT_TRUE(rig.pane.model().isOwn("k1")) << "the list's share";
    logic::QubSummary byHandle;
    // A share is the user's own if its id is in the answered list or if its maker's handle
    // matches. The same id without a summary gives no handle to compare, so it does not count as
    // own.
    byHandle.handle = "drummer";
    EXPECT_TRUE(rig.pane.model().facts.isOwn("elsewhere", &byHandle)) << "the list's handle";
    EXPECT_FALSE(rig.pane.model().isOwn("elsewhere"));

    // Calls the page's callback directly, as a click on the row would.
    rig.pane.mySharesPage().onOpenQub("k1");
    EXPECT_FALSE(rig.pane.showsMyShares());
    EXPECT_EQ(rig.pane.model().page, logic::CommunityPage::Detail);
    rig.pane.detailPage().onBack();
    // The page remembers where the detail was opened from. Going back returns to My Shares, and
    // only the next Escape leads to the grid.
    EXPECT_TRUE(rig.pane.showsMyShares()); // back where it was opened from

    EXPECT_TRUE(rig.pane.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    EXPECT_FALSE(rig.pane.showsMyShares());
    EXPECT_TRUE(rig.pane.gridView.isVisible());
}

TEST(CommunityPane, TheShareButtonOfAnEmptyListStopsCatchingClicksOnceRowsArrive)
{
    Rig rig;
    struct Sharing final : test::QuietSharing {
        int shares = 0;
        void shareQub() override { ++shares; }
    } sharing;
    const auto& shares = sharing.shares;
    rig.pane.setHooks([&] {
        auto h = rig.hooks();
        h.sharing = &sharing;
        return h;
    }());
    rig.pane.model().showAllTrending();
    rig.pane.afterNavigation();
    // An empty but successful list is what brings up the share card.
    rig.answer(rig.take(Rig::isList), ok, {});
    juce::Image image(juce::Image::ARGB, rig.pane.gridCanvas.getWidth(), rig.pane.gridCanvas.getHeight(), true);
    {
        // The inner block ends this drawing context before another is opened on the same image.
        juce::Graphics g(image);
        rig.pane.gridCanvas.paint(g);
    }
    juce::Graphics g(image);
    // Draws the card again in the same bounds to learn where its button is. The same point serves
    // for both clicks.
    const auto shareAt = paintShareCard(g, rig.pane.model(), rig.pane.gridCanvas.getLocalBounds(), true).getCentre();
    rig.pane.gridClick(shareAt);
    EXPECT_EQ(shares, 1);

    // Starts the list over, which sends a fresh request that is answered with rows this time.
    rig.pane.model().resetPage();
    rig.pane.afterNavigation();
    rig.answer(rig.take(Rig::isList), ok, pageOf(40, "r", 40));
    rig.pane.gridClick(shareAt);
    EXPECT_EQ(shares, 1) << "the old box no longer counts";
}

TEST(CommunityPaneMenus, BestMatchNeedsARecordedDrumAndItemIdsFollowTheTables)
{
    logic::CommunityModel model;
    auto sort = makeSortMenu(model);
    EXPECT_EQ(sort.keys.size(), 12u);
    EXPECT_EQ(sort.keys.at(1), logic::sortKey::bestMatch);
    EXPECT_EQ(sort.keys.at(12), logic::sortKey::name);
    juce::PopupMenu::MenuItemIterator items(sort.menu);
    // Starts as true so that the check also fails if item 1 is missing from the menu.
    bool bestMatchEnabled = true;
    while (items.next())
        if (items.getItem().itemID == 1)
            bestMatchEnabled = items.getItem().isEnabled;
    EXPECT_FALSE(bestMatchEnabled);

    model.setMinimum(logic::MinimumFilter::RoundRobins, 3);
    const auto filters = makeFilterMenu(model);
    // Item ids run on across the three filters: 6 falls among the dynamic groups, 9 among the
    // round robins, and 12 is the articulations' 0, the value a filter has when it is cleared.
    EXPECT_EQ(filters.choices.size(), 16u);
    EXPECT_EQ(filters.choices.at(6), (std::pair{logic::MinimumFilter::DynamicGroups, 24u}));
    EXPECT_EQ(filters.choices.at(9), (std::pair{logic::MinimumFilter::RoundRobins, 3u}));
    EXPECT_EQ(filters.choices.at(12), (std::pair{logic::MinimumFilter::Articulations, 0u}));
}

} // namespace
} // namespace bt6::ui::community
