/*
 * Checks the model behind the community page without network or timers. pendingFetches hands out
 * the requests that are due and marks them as under way; a test answers through the matching on...
 * method, passing the request's token or id, and reads the resulting state. Time is passed in as
 * milliseconds, so the search delay can be tested to the millisecond. Changing the search replaces
 * the list token, after which answers to the old one are dropped.
 */
#include "ui/community/logic/CommunityModel.h"

#include <gtest/gtest.h>

namespace bt6::ui::community::logic {
namespace {

using core::store::community::CatalogItem;
using Kind = CommunityModel::FetchKind;
using Code = CommunityStatus::Code;

const CommunityStatus ok{};
const CommunityStatus offline = CommunityStatus::make(Code::Offline, 0);

QubSummary qub(std::string id, std::string name = "set")
{
    QubSummary row;
    row.id = std::move(id);
    row.name = std::move(name);
    row.version = 1;
    return row;
}

CatalogPage pageOf(std::vector<QubSummary> rows, std::uint64_t total)
{
    CatalogPage page;
    page.total = total;
    for (auto& row : rows) {
        CatalogItem item;
        // The item's kind is left at its default; pageOf is used for sets, not collections.
        item.qub = std::move(row);
        page.items.push_back(std::move(item));
    }
    return page;
}

std::vector<QubSummary> rowsFrom(int first, int count)
{
    // Ids run from "id<first>" upwards, so overlapping ranges give repeated ids on purpose.
    std::vector<QubSummary> rows;
    for (int i = first; i < first + count; ++i)
        rows.push_back(qub("id" + std::to_string(i)));
    return rows;
}

const CommunityModel::Fetch* findKind(const std::vector<CommunityModel::Fetch>& fetches, Kind kind)
{
    for (const auto& fetch : fetches)
        if (fetch.kind == kind)
            return &fetch;
    return nullptr;
}

// A model showing the list (not the home view) sorted by newest.
CommunityModel listModel()
{
    CommunityModel model;
    // Choosing another sort leaves the home view and starts the list.
    EXPECT_TRUE(model.setSort(sortKey::newest));
    return model;
}

TEST(CommunityModel, TheHomeViewAsksBothRailsAndNoListAndAListAsksFortyRows)
{
    CommunityModel home;
    const auto fetches = home.pendingFetches();
    ASSERT_EQ(fetches.size(), 2u);
    EXPECT_EQ(fetches[0].kind, Kind::TrendingRail);
    EXPECT_EQ(fetches[0].query.per_page, 8u);
    EXPECT_EQ(fetches[1].kind, Kind::CollectionsRail);
    EXPECT_TRUE(fetches[1].query.collections);
    // Both requests are under way now, so asking again must not repeat them.
    EXPECT_TRUE(home.pendingFetches().empty());

    auto model = listModel();
    model.setSearchDraft("  snare  ", 1000);
    // The draft was typed at 1000 and the delay is 350, so it takes effect at 1350 and not a
    // millisecond earlier. The spaces around it are trimmed.
    model.applyDueSearch(1349);
    EXPECT_EQ(model.filters().query(), "");
    model.applyDueSearch(1350);
    EXPECT_EQ(model.filters().query(), "snare");
    const auto listFetches = model.pendingFetches();
    // The rails can be due in the same call, so the list request is looked up by kind rather than
    // by position.
    const auto* list = findKind(listFetches, Kind::ListPage);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->query.per_page, 40u);
    EXPECT_EQ(list->query.page, 1u);
    EXPECT_EQ(list->query.sort, "newest");
    EXPECT_EQ(list->query.q, "snare");
    EXPECT_EQ(model.listState, LoadState::Loading);
}

TEST(CommunityModel, TypingDebouncesToOneQueryAndAStaleAnswerChangesNothing)
{
    auto model = listModel();
    model.setSearchDraft("kic", 0);
    model.setSearchDraft("kick", 200);
    // The first draft alone would be due at 350. Typing again at 200 restarts the wait, which
    // moves the query to 550.
    model.applyDueSearch(400);
    EXPECT_TRUE(model.filters().query().empty());
    model.applyDueSearch(550);
    EXPECT_EQ(model.filters().query(), "kick");
    const auto token = model.listToken;

    // A draft that trims to the query in force restarts nothing.
    model.setSearchDraft("kick ", 600);
    model.applyDueSearch(1000);
    EXPECT_EQ(model.listToken, token);

    model.pendingFetches();
    model.setSearchDraft("snare", 1000);
    model.applyDueSearch(2000);
    // The token belongs to the "kick" list, while "snare" has since replaced it. Accepting these
    // rows would show results for the wrong query.
    model.onListPage(token, ok, pageOf(rowsFrom(0, 3), 3));
    EXPECT_TRUE(model.loadedIds.empty());
    EXPECT_NE(model.listState, LoadState::Loaded);

    // 70 four-byte code points keep only 64.
    std::string emoji;
    for (int i = 0; i < 70; ++i)
        emoji += "\xf0\x9f\xa5\x81";
    model.setSearchDraft(emoji, 0);
    // The limit cuts between whole code points: 64 of four bytes each make 256 bytes, and no
    // character is split.
    EXPECT_EQ(model.filters().searchDraft().size(), 64u * 4u);
}

TEST(CommunityModel, PagesAccumulateUntilTheTotalAndAnEmptyPageEndsLoading)
{
    auto model = listModel();
    model.pendingFetches();
    model.onListPage(model.listToken, ok, pageOf(rowsFrom(0, 40), 100));
    EXPECT_EQ(model.shownIds.size(), 40u);
    EXPECT_TRUE(model.hasMore());
    // More rows exist, but a further page waits until it is asked for.
    EXPECT_TRUE(model.pendingFetches().empty());

    model.askForMore();
    const auto second = model.pendingFetches();
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].query.page, 2u);
    // A repeated id is listed once.
    model.onListPage(model.listToken, ok, pageOf(rowsFrom(39, 10), 100));
    EXPECT_EQ(model.shownIds.size(), 49u);

    model.askForMore();
    model.pendingFetches();
    // The total still promises 100, but an empty page ends the list at 49. Otherwise each request
    // for more would fetch nothing again.
    model.onListPage(model.listToken, ok, pageOf({}, 100));
    EXPECT_FALSE(model.hasMore());
    model.askForMore();
    EXPECT_TRUE(model.pendingFetches().empty());
}

TEST(CommunityModel, AFailedFurtherPageKeepsItsRowsAndRetryAsksThatPageAgain)
{
    auto model = listModel();
    model.pendingFetches();
    model.onListPage(model.listToken, ok, pageOf(rowsFrom(0, 40), 80));
    model.askForMore();
    model.pendingFetches();
    // The failure concerns page 2; the rows of page 1 stay in view.
    model.onListPage(model.listToken, offline, {});
    EXPECT_EQ(model.listState, LoadState::Offline);
    EXPECT_EQ(model.shownIds.size(), 40u);

    model.retryFailed();
    // Retry returns the list to Loaded with loadMore set, so the next request is page 2 and not a
    // restart from page 1.
    EXPECT_EQ(model.listState, LoadState::Loaded);
    EXPECT_TRUE(model.loadMore);
    const auto again = model.pendingFetches();
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].query.page, 2u);
}

TEST(CommunityModel, RefreshReplacesASinglePageOnlyWhenTheNewOneArrives)
{
    auto model = listModel();
    model.pendingFetches();
    model.onListPage(model.listToken, ok, pageOf(rowsFrom(0, 5), 5));
    // A list of one page is asked for again in the background. The five old rows stay until the
    // answer arrives, and replaceOnAnswer makes that answer replace them instead of adding to
    // them.
    model.refreshTick();
    EXPECT_TRUE(model.replaceOnAnswer);
    const auto fetches = model.pendingFetches();
    ASSERT_NE(findKind(fetches, Kind::ListPage), nullptr);
    EXPECT_EQ(findKind(fetches, Kind::ListPage)->query.page, 1u);
    EXPECT_EQ(model.shownIds.size(), 5u);
    model.onListPage(model.listToken, ok, pageOf(rowsFrom(10, 2), 2));
    EXPECT_EQ(model.shownIds, (std::vector<std::string>{"id10", "id11"}));

    auto twoPages = listModel();
    twoPages.pendingFetches();
    twoPages.onListPage(twoPages.listToken, ok, pageOf(rowsFrom(0, 40), 80));
    twoPages.loadMore = true;
    twoPages.pendingFetches();
    twoPages.onListPage(twoPages.listToken, ok, pageOf(rowsFrom(40, 40), 80));
    const auto token = twoPages.listToken;
    twoPages.refreshTick();
    // With two pages loaded, the tick leaves the list alone: same token and nothing to replace.
    EXPECT_EQ(twoPages.listToken, token);
    EXPECT_FALSE(twoPages.replaceOnAnswer);
}

TEST(CommunityModel, BestMatchNeedsARecordedDrumAndFiltersOnItsKind)
{
    CommunityModel model;
    // Without a recorded drum there is nothing to match against, so the sort is refused and the
    // default stays.
    EXPECT_FALSE(model.setSort(sortKey::bestMatch));
    EXPECT_EQ(model.filters().sort(), sortKey::trending);

    RecordedDrum crash;
    crash.kind = 5;
    model.setRecordedDrum(crash);
    const auto homeFetches = model.pendingFetches();
    const auto* matchFetch = findKind(homeFetches, Kind::MatchSet);
    ASSERT_NE(matchFetch, nullptr);
    EXPECT_EQ(matchFetch->drum, "cymbal");
    EXPECT_EQ(matchFetch->descriptorVersion, 2u);

    RecordedDrum snare;
    snare.kind = 1;
    model.setRecordedDrum(snare);
    EXPECT_TRUE(model.setSort(sortKey::bestMatch));
    // Recorded kinds and drum filters are numbered differently: kind 1, the snare, selects filter
    // 2.
    EXPECT_EQ(model.filters().drum(), 2);
    model.selectDrum(1);
    // Picking a drum other than the recorded one ends best match and falls back to trending.
    EXPECT_EQ(model.filters().sort(), sortKey::trending);
}

TEST(CommunityModel, BestMatchPagesFilterLocallyOnTheFirstFiveWords)
{
    CommunityModel model;
    RecordedDrum kick;
    model.setRecordedDrum(kick);
    model.setSort(sortKey::bestMatch);
    model.setSearchDraft("deep  punch", 0);
    model.applyDueSearch(CommunityModel::searchDelayMs);
    // Stands in for the answer to the MatchSet request. It has to be in place before
    // pendingFetches, because the list request takes its ids from the ranking.
    model.matchSetState = LoadState::Loaded;
    model.ranked = {{"a", 90}, {"b", 80}, {"c", 70}};

    const auto fetches = model.pendingFetches();
    const auto* list = findKind(fetches, Kind::ListPage);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->query.ids, (std::vector<std::string>{"a", "b", "c"}));
    ASSERT_NE(findKind(fetches, Kind::MatchCount), nullptr);

    auto a = qub("a", "Deep Kick");
    a.tags = {"punchy"};
    auto b = qub("b", "Deep Kick");
    auto c = qub("c", "Punch");
    c.handle = "deepuser";
    model.onListPage(model.listToken, ok, pageOf({a, b, c}, 0));
    // Every word must occur somewhere in name, tags or handle, ignoring case. Set a has "deep" in
    // its name and "punch" in the tag "punchy"; c has them in its handle and name. Set b lacks
    // "punch".
    EXPECT_EQ(model.shownIds, (std::vector<std::string>{"a", "c"}));
    EXPECT_FALSE(model.hasMore());

    // A sixth word is never checked.
    model.setSearchDraft("deep kick deep kick deep missing", 0);
    model.applyDueSearch(CommunityModel::searchDelayMs);
    model.pendingFetches();
    model.onListPage(model.listToken, ok, pageOf({b}, 0));
    EXPECT_EQ(model.shownIds, (std::vector<std::string>{"b"}));
}

TEST(CommunityModel, GetActionsFollowDownloadsLibraryAndSignIn)
{
    auto model = listModel();
    auto row = qub("u", "set");
    row.version = 4;
    // The last value, 3, is below the row's version 4. That is what turns the action into an
    // update once the user is signed in.
    row.me = QubSummary::Me{false, 0, 3};
    model.rows["u"] = row;
    model.facts.setLocalIds({"u"});

    EXPECT_EQ(model.actionFor("u"), static_cast<std::uint8_t>(GetAction::InLibrary));
    model.facts.setSignedIn(true);
    EXPECT_EQ(model.getLabelFor("u"), "UPDATE");
    EXPECT_EQ(model.getLabelFor("new"), "GET");
    model.facts.setDownload("new", {DownloadView::Failed, 0});
    EXPECT_EQ(model.getLabelFor("new"), "TRY AGAIN");
    model.facts.setSignedIn(false);
    // Signing in comes first, even for a set whose download failed.
    EXPECT_EQ(model.getLabelFor("new"), "SIGN IN");

    model.facts.setSignedIn(true);
    model.openCollection("kit");
    CollectionPage kit;
    kit.qubs = {qub("u"), qub("x"), qub("y")};
    const auto fetches = model.pendingFetches();
    const auto* asked = findKind(fetches, Kind::Collection);
    ASSERT_NE(asked, nullptr);
    model.onCollectionPage(asked->token, ok, kit);
    ASSERT_EQ(model.collection().memberIds(), (std::vector<std::string>{"u", "x", "y"}));
    model.facts.setLocalIds({"x", "y"});
    model.rows.erase("u");
    model.facts.setDownload("new", {});
    model.noteGetRequested({"u"});
    model.facts.setDownload("u", {DownloadView::Downloading, 40});
    // The three members count equally: x and y are in the library at 100 each and u is at 40, so
    // 240 / 3 = 80.
    EXPECT_EQ(model.getAllLabel(), "80%");
    EXPECT_EQ(model.idsToWatch(), (std::vector<std::string>{"u"}));
}

TEST(CommunityModel, OwnSetsCannotBeLikedOrRated)
{
    auto model = listModel();
    model.facts.setSignedIn(true);
    auto row = qub("m");
    row.handle = "DrumMaker";
    model.rows["m"] = row;
    model.facts.setLocalIds({"m"});
    EXPECT_TRUE(model.canRate("m"));
    // The row says "DrumMaker"; handles are compared without regard to case.
    model.facts.setOwnShares("drummaker", {});
    EXPECT_FALSE(model.canLike("m"));
    EXPECT_FALSE(model.canRate("m"));
}

TEST(CommunityModel, DetailLayersMapLevelsToGroupsAndTiesGoToTheLaterLayer)
{
    CommunityModel model;
    QubDetail detail;
    detail.id = "d";
    core::store::community::ArticulationRow one;
    // With a single group both previews fall on group 1, so one of them has to give way; the end
    // of the test shows that the later, harder one stays.
    one.dynamic_groups = 1;
    one.previews = {{0, "soft", "https://cdn/soft"}, {0, "hard", "https://cdn/hard"}};
    core::store::community::ArticulationRow three;
    three.index = 1;
    three.dynamic_groups = 3;
    // Listed out of order on purpose. The layers must come back from soft to hard, on groups 1, 2
    // and 3.
    three.previews = {{1, "hard", "h"}, {1, "soft", "s"}, {1, "medium", "m"}};
    detail.articulations = {one, three};
    // The set's main preview names articulation 1, so the page opens on that row instead of the
    // first.
    detail.preview = core::store::community::Preview{1, "hard", "h"};

    model.openDetail("d");
    const auto fetches = model.pendingFetches();
    ASSERT_EQ(fetches.size(), 1u);
    EXPECT_EQ(fetches[0].kind, Kind::Detail);
    EXPECT_TRUE(model.pendingFetches().empty());
    model.onDetail("d", ok, detail);
    EXPECT_EQ(model.detailFocus.state(), LoadState::Loaded);
    EXPECT_EQ(model.detailFocus.articulation(), 1);

    const auto layers = model.detailLayers();
    ASSERT_EQ(layers.size(), 3u);
    EXPECT_EQ(layers[0].url, "s");
    EXPECT_EQ(layers[1].group, 2u);
    EXPECT_EQ(layers[2].url, "h");
    EXPECT_EQ(model.selectedLayerUrl(), "h");
    // The return value is the layer's position, counted from 0: group 2 is the medium layer at
    // position 1.
    EXPECT_EQ(model.selectLayerNearest(2), 1);

    // Between groups 1 and 3 the louder, later layer wins.
    model.details["d"].articulations[1].previews = {{1, "soft", "s"}, {1, "hard", "h"}};
    EXPECT_EQ(model.selectLayerNearest(2), 1);
    EXPECT_EQ(model.selectedLayerUrl(), "h");

    // Moves to the articulation with one group, whose two previews are left as a single layer.
    model.detailFocus.selectArticulation(0);
    const auto single = model.detailLayers();
    ASSERT_EQ(single.size(), 1u);
    EXPECT_EQ(single[0].url, "https://cdn/hard");
    EXPECT_EQ(single[0].group, 1u);
}

TEST(CommunityModel, TextsNameTheQueryBeforeTheDrumAndCountTheList)
{
    auto model = listModel();
    model.selectDrum(6);
    EXPECT_EQ(model.emptyText(), "No percussion QUBs yet");
    model.setSearchDraft("zap", 0);
    model.applyDueSearch(CommunityModel::searchDelayMs);
    // The percussion filter is still set, but the text names the search, as that comes first.
    EXPECT_EQ(model.emptyText(), "No QUBs match \xe2\x80\x9czap\xe2\x80\x9d");
    model.total = 1;
    EXPECT_EQ(model.countText(), "1 percussion QUB");
    model.selectDrum(0);
    // Written directly, without a list answer, to test the plural and the thousands separator.
    model.total = 1234;
    EXPECT_EQ(model.countText(), "1,234 QUBs");
    model.setMinimum(MinimumFilter::RoundRobins, 2);
    EXPECT_EQ(model.filtersLabel(), "FILTERS \xc2\xb7 1");
    EXPECT_EQ(model.searchPlaceholder(), "Search community QUBs, creators or tags");
    const auto fetches = model.pendingFetches();
    const auto* trending = findKind(fetches, Kind::TrendingRail);
    ASSERT_NE(trending, nullptr);
    // The total of 99 must not reach the search placeholder, and the rail must go on waiting for
    // its own answer.
    model.onTrendingPage(trending->token - 1, ok, pageOf({}, 99)); // an older request's answer
    EXPECT_EQ(model.rails().trendingState(), LoadState::Loading);
    EXPECT_EQ(model.searchPlaceholder(), "Search community QUBs, creators or tags");
    model.onTrendingPage(trending->token, ok, pageOf({}, 1));
    // The number appears once the trending answer has brought a total, and 1 takes the singular.
    EXPECT_EQ(model.searchPlaceholder(), "Search 1 community QUB, creators or tags");
}

} // namespace
} // namespace bt6::ui::community::logic
