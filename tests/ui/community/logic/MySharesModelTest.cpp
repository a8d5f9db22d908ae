/*
 * Checks the model behind a user's own shares, the got and liked lists and the handle editor, with
 * the tests playing the server. A wish such as refreshWanted or gotPageWanted is turned by
 * pendingFetches into a fetch with a token, and the answer must come back with that token to
 * count. Unshare and delete run through a prompt: an ask call opens it, and the answer either
 * closes it and changes the rows, or leaves it open with an error text. The texts, pills and menus
 * are worked out from the rows and collections held in the model.
 */
#include "ui/community/logic/MySharesModel.h"

#include <gtest/gtest.h>

namespace bt6::ui::community::logic {
namespace {

using Code = mcs::CommunityStatus::Code;
using Row = MySharesModel::Row;
using Fetched = MySharesModel::FetchKind;
using Shown = MySharesModel::RowKind;

// Makes a status with just a code; a test that needs a server message sets it on the result.
mcs::CommunityStatus status(Code code)
{
    return mcs::CommunityStatus::make(code, 0);
}

// Leaves the state as constructed, so a test whose outcome depends on the state has to set it.
mcs::MineRow share(std::string id, std::string collection = {})
{
    mcs::MineRow row;
    row.id = std::move(id);
    row.collection_id = std::move(collection);
    row.version = 1;
    return row;
}

mcs::CollectionSummary collection(std::string id)
{
    mcs::CollectionSummary c;
    c.id = std::move(id);
    return c;
}

TEST(MySharesModel, MineAnswersKeepTheOldRowsOnFailureAndDropStaleOnes)
{
    MySharesModel model;
    model.refreshWanted = true;
    auto due = model.pendingFetches();
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due[0].kind, Fetched::MyShares);
    EXPECT_TRUE(model.pendingFetches().empty()); // out already

    // Nothing has loaded yet, so the failure becomes the state of the list itself.
    model.onMineAnswer(due[0].token, status(Code::Offline), {});
    EXPECT_EQ(model.mineState, ListState::offline);

    model.refreshWanted = true;
    // Asking at(0) throws when no fetch is due, so a missing fetch fails the test here and doesn't
    // read past the end.
    const auto first = model.pendingFetches().at(0).token;
    mcs::MineAnswer answer;
    answer.handle = "drummer";
    answer.rows = {share("a"), share("b")};
    // An answer with an older token must be dropped even though its status is Ok, or a slow reply
    // could overwrite newer rows.
    model.onMineAnswer(first - 1, status(Code::Ok), answer); // superseded
    EXPECT_FALSE(model.mineLoaded);
    // No collection in the answer has this id, so the load has to clear it from the expanded set.
    model.expandedCollections = {"gone"};
    model.onMineAnswer(first, status(Code::Ok), answer);
    EXPECT_EQ(model.tabLabel(MyTab::shared), "SHARED · 2");
    EXPECT_EQ(model.handleField.handle, "drummer");
    EXPECT_TRUE(model.expandedCollections.empty());

    model.refreshWanted = true;
    // After a successful load a failure is kept apart: mineState stays ok and the two rows stay on
    // show, while mineLastResult holds the sign-in refusal.
    model.onMineAnswer(model.pendingFetches().at(0).token, status(Code::SignIn), {});
    EXPECT_EQ(model.mineState, ListState::ok);
    EXPECT_EQ(model.mineLastResult, ListState::signIn);
    EXPECT_EQ(model.mine.rows.size(), 2u);
}

TEST(MySharesModel, AccountListsGrowByPage)
{
    MySharesModel model;
    model.gotPageWanted = 1;
    auto due = model.pendingFetches();
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due[0].kind, Fetched::Got);
    mcs::AccountListPage page;
    page.total = 100;
    // The end of the list is judged by the page being short, 39 rows against 40, and not by the
    // total of 100, which is what the tab label shows.
    for (int i = 0; i < 39; ++i) {
        mcs::AccountListRow row;
        row.id = "g" + std::to_string(i);
        page.rows.push_back(row);
    }
    model.onAccountListAnswer(mcs::AccountList::Got, due[0].token, status(Code::Ok), page);
    EXPECT_TRUE(model.got.atEnd); // fewer than 40 on a page
    EXPECT_EQ(model.tabLabel(MyTab::got), "GOT · 100");

    model.gotPageWanted = 2;
    due = model.pendingFetches();
    // The second page holds g0, g1 and one new row, so the list grows from 39 to 40. The page
    // states its own size of 3 and has 3 rows, which makes it a full page, and atEnd goes back to
    // false.
    page.rows.resize(2);
    mcs::AccountListRow extra;
    extra.id = "new";
    page.rows.push_back(extra);
    page.per_page = 3;
    model.onAccountListAnswer(mcs::AccountList::Got, due[0].token, status(Code::Ok), page);
    EXPECT_EQ(model.got.rows.size(), 40u); // repeats skipped, the new one appended
    EXPECT_FALSE(model.got.atEnd);
    EXPECT_EQ(model.got.page, 2u);

    model.gotPageWanted = 3;
    // A failed page leaves the rows and the ok state alone and shows up in lastResult.
    model.onAccountListAnswer(mcs::AccountList::Got, model.pendingFetches().at(0).token, status(Code::Unavailable), {});
    EXPECT_EQ(model.got.state, ListState::ok);
    EXPECT_EQ(model.got.lastResult, ListState::unavailable);
    EXPECT_EQ(model.got.rows.size(), 40u);
}

TEST(MySharesModel, CollectionsGatherTheirSharesWhereTheFirstStands)
{
    MySharesModel model;
    model.mine.rows = {share("a"), share("b", "c1"), share("c"), share("d", "c1")};
    model.mine.collections = {collection("c2"), collection("c1")};
    // The number in a row is an index into mine.rows for a share or a member, but into
    // mine.collections for a collection. Collection c1 has index 1 and stands where its first
    // share "b" was, taking in "d" as well; c2 has no shares and goes to the end.
    EXPECT_EQ(model.displayRows(), (std::vector<Row>{{Shown::Share, 0}, {Shown::Collection, 1}, {Shown::Share, 2}, {Shown::Collection, 0}}));
    model.expandedCollections = {"c1"};
    EXPECT_EQ(model.displayRows(), (std::vector<Row>{{Shown::Share, 0}, {Shown::Collection, 1}, {Shown::CollectionMember, 1},
                                                  {Shown::CollectionMember, 3}, {Shown::Share, 2}, {Shown::Collection, 0}}));
    EXPECT_EQ(model.collectionSizeText(model.mine.collections[1]), "2 QUBs · a collection");
    EXPECT_EQ(model.shareIds(), (std::set<std::string>{"a", "b", "c", "d"}));
}

TEST(MySharesModel, SparkLinesAndHandleTexts)
{
    // A single value gives no line to draw. With width 90, height 22 and inset 2, x ends at 88 and
    // y runs from 20 at the bottom to 2 at the peak, so the value 2 under a peak of 4 lands
    // halfway, at 11. A series of zeros lies on the bottom line, where scaling by its peak would
    // divide by zero.
    EXPECT_TRUE(sparklinePoints({5}, 90, 22, 2).empty());
    const auto flat = sparklinePoints({0, 0, 0}, 90, 22, 2);
    ASSERT_EQ(flat.size(), 3u);
    EXPECT_FLOAT_EQ(flat[2].first, 88.0f);
    EXPECT_FLOAT_EQ(flat[1].second, 20.0f);
    const auto peak = sparklinePoints({0, 4, 2}, 90, 22, 2);
    EXPECT_FLOAT_EQ(peak[1].second, 2.0f);
    EXPECT_FLOAT_EQ(peak[2].second, 11.0f);

    MySharesModel model;
    EXPECT_EQ(model.handleText(), "No handle yet");
    EXPECT_EQ(model.handleHeading(), "Choose the name everyone sees on your QUBs.");
    model.mine.handle = "drummer";
    EXPECT_EQ(model.handleHeading(), "Your handle");
    model.mine.rows = {share("a")};
    model.mine.rows[0].created = 1700000000;
    EXPECT_NE(model.handleHeading().find("Your handle · sharing since "), std::string::npos);

    model.handleEditorOpen = true;
    model.handleField.setKnown("drummer");
    model.handleField.beginEdit();
    model.handleField.error = "That handle is taken.";
    // Closing the editor also drops the edit and its error, so the old message isn't there when it
    // next opens.
    model.resetHandleEditor();
    EXPECT_FALSE(model.handleEditorOpen);
    EXPECT_FALSE(model.handleField.editing);
    EXPECT_TRUE(model.handleField.error.empty());
}

// Builds a share with the fixed id "s" and name "Crunch". An empty code leaves the refusal or
// removal unset, which is not the same as one that is present with an empty code. Version 0 stands
// for a share that has never been live.
mcs::MineRow sharedAs(mcs::ShareState state, std::uint64_t version, std::string refusalCode = {},
                      std::string removalCode = {})
{
    auto row = share("s");
    row.name = "Crunch";
    row.state = state;
    row.version = version;
    if (!refusalCode.empty())
        row.refusal = mcs::Refusal{.code = refusalCode};
    if (!removalCode.empty())
        row.removal = mcs::Removal{.code = removalCode};
    return row;
}

TEST(MySharesModel, EachShareStateGivesItsPillActionAndMenu)
{
    using S = mcs::ShareState;
    struct Case {
        mcs::MineRow row;
        RowStatus pill;
        RowAction action;
        bool canView, canUnshare, canDelete;
    };
    const std::vector<Case> cases{
        {sharedAs(S::Live, 2), RowStatus::live, RowAction::shareNewVersion, true, true, true},
        {sharedAs(S::Processing, 0), RowStatus::processing, RowAction::none, false, true, false},
        {sharedAs(S::Unknown, 1), RowStatus::processing, RowAction::none, false, true, false},
        {sharedAs(S::Refused, 3, "too_large"), RowStatus::live, RowAction::fixIt, true, true, true},
        {sharedAs(S::Refused, 0, "invalid"), RowStatus::notShared, RowAction::shareNewVersion, false, true, true},
        {sharedAs(S::Refused, 0, "duplicate"), RowStatus::notShared, RowAction::details, false, true, true},
        {sharedAs(S::Unshared, 1), RowStatus::unshared, RowAction::shareAgain, false, false, true},
        {sharedAs(S::Removed, 1), RowStatus::takenDown, RowAction::contactSupport, false, false, true},
        {sharedAs(S::Live, 1, {}, "store_samples"), RowStatus::takenDown, RowAction::fixIt, false, false, true},
        {sharedAs(S::Processing, 1, {}, "store_samples"), RowStatus::processing, RowAction::none, false, false, false},
        {sharedAs(S::Live, 1, {}, "copyright"), RowStatus::takenDown, RowAction::contactSupport, false, false, true},
    };
    MySharesModel model;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        EXPECT_EQ(model.rowStatusKind(c.row), c.pill) << i;
        EXPECT_EQ(model.rowAction(c.row), c.action) << i;
        // One call answers both questions, since viewing and unsharing can differ: a share in its
        // first processing can be unshared but not viewed.
        EXPECT_EQ(model.rowCanUnshare(c.row).canView, c.canView) << i;
        EXPECT_EQ(model.rowCanUnshare(c.row).canUnshare, c.canUnshare) << i;
        EXPECT_EQ(model.rowCanDelete(c.row), c.canDelete) << i;
    }
}

TEST(MySharesModel, NoticesExplainRefusalsAndTakeDowns)
{
    using S = mcs::ShareState;
    MySharesModel model;
    // A refusal on a share at version 3 is about a new version, so the title says so and the text
    // ends by naming the version that is still live.
    auto newVersion = sharedAs(S::Refused, 3, "empty");
    auto notice = model.shareNotice(newVersion);
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->title, "The new version of Crunch wasn't shared");
    EXPECT_EQ(notice->text, "None of its samples play. Fix it in the QUB editor and share it again. Version 3 is "
                            "still live.");
    EXPECT_TRUE(notice->showFixIt && notice->showDetails && !notice->showShareTheFix && !notice->showContactSupport);

    auto storeSamples = sharedAs(S::Refused, 0, "store_samples");
    // The number of samples in the refusal supplies the word "Two" in the text.
    storeSamples.refusal->samples.resize(2);
    notice = model.shareNotice(storeSamples);
    EXPECT_EQ(notice->title, "Crunch wasn't shared");
    // Searching backwards from position 0 can match just at the start, so this tests how the text
    // begins and leaves its ending free.
    EXPECT_EQ(notice->text.rfind("Two of its samples match a Brontal Store library.", 0), 0u) << notice->text;
    EXPECT_TRUE(notice->showFixIt);

    auto duplicate = sharedAs(S::Refused, 0, "duplicate");
    EXPECT_EQ(model.shareNotice(duplicate)->text, "It's the same as a QUB already in the Community.");
    duplicate.refusal->original_handle = "beatsmith";
    EXPECT_EQ(model.shareNotice(duplicate)->text, "It's the same as a QUB beatsmith already shared.");

    auto takenForSamples = sharedAs(S::Live, 1, {}, "store_samples");
    // For a take-down the number comes from the removal's count and not from a list of samples.
    takenForSamples.removal->count = 1;
    notice = model.shareNotice(takenForSamples);
    EXPECT_EQ(notice->title, "Crunch was taken down");
    EXPECT_EQ(notice->text.rfind("One sample", 0), 0u) << notice->text;
    EXPECT_TRUE(notice->showFixIt && notice->showShareTheFix && notice->showDetails && !notice->showContactSupport);
    // The row carries no refusal of its own; the details are made from the removal, so the same
    // details view can serve both.
    ASSERT_TRUE(model.refusalForDetails(takenForSamples));
    EXPECT_EQ(model.refusalForDetails(takenForSamples)->code, "store_samples");

    notice = model.shareNotice(sharedAs(S::Removed, 1));
    EXPECT_EQ(notice->text, "Taken down by Brontal support. Copies people already got keep working.");
    EXPECT_TRUE(notice->showContactSupport && !notice->showFixIt && !notice->showDetails);
    // While a share is processing, its earlier take-down gives no notice.
    EXPECT_FALSE(model.shareNotice(sharedAs(S::Processing, 1, {}, "store_samples")));
    EXPECT_FALSE(model.shareNotice(sharedAs(S::Live, 1)));

    model.mine.rows = {sharedAs(S::Live, 1), sharedAs(S::Removed, 1)};
    // Both rows were built with the id "s", so the second gets its own to show which one
    // firstNotice picked: the live row has no notice and is passed over.
    model.mine.rows[1].id = "gone";
    EXPECT_EQ(model.firstNotice()->id, "gone");

    const auto link = MySharesModel::supportMailLink("help@example.com", "Big Kick", model.mine.rows[1]);
    // Spaces must be written as %20, because a plus sign in a mailto link stays a plus. Colons,
    // quotes, brackets, the apostrophe and line breaks are encoded too, while the address before
    // the question mark is left as it is.
    EXPECT_EQ(link, "mailto:help@example.com?subject=Community%20QUB%20taken%20down%3A%20Big%20Kick&body=My%20shared"
                    "%20QUB%20%22Big%20Kick%22%20%28gone%29%20was%20taken%20down%20from%20the%20Community%2C%20and"
                    "%20I%27d%20like%20to%20know%20more.%0A%0A");
}

TEST(MySharesModel, CollectionsTakeTheirStateAndGetsFromTheirMembers)
{
    using S = mcs::ShareState;
    MySharesModel model;
    model.mine.rows = {share("a", "c"), share("b", "c")};
    model.mine.rows[0].state = model.mine.rows[1].state = S::Unshared;
    // The daily counts are added by position and the shorter list counts as zero past its end: {1,
    // 2, 3} and {10, 20} give {11, 22, 3}.
    model.mine.rows[0].gets_30d = {1, 2, 3};
    model.mine.rows[1].gets_30d = {10, 20};
    model.mine.collections = {collection("c")};
    auto& c = model.mine.collections[0];
    c.status = "open";
    EXPECT_EQ(model.collectionGets30d(c), (std::vector<std::uint32_t>{11, 22, 3}));
    EXPECT_EQ(model.collectionStatusKind(c), RowStatus::notShared);
    // The pill follows the collection's own live count: it turns live here although both member
    // rows are still unshared.
    c.live_count = 3;
    EXPECT_EQ(model.collectionStatusKind(c), RowStatus::live);
    // One member in processing is enough to block deleting the collection.
    model.mine.rows[1].state = S::Processing;
    EXPECT_FALSE(model.collectionCanDelete(c));
    // A removed status outranks the live count, which is still 3.
    c.status = "removed";
    EXPECT_EQ(model.collectionStatusKind(c), RowStatus::takenDown);
    EXPECT_TRUE(model.collectionCanDelete(collection("empty")));
}

TEST(MySharesModel, GotAndLikedRowsOfferWhatTheLibraryLacks)
{
    MySharesModel model;
    model.signedIn = true;
    mcs::AccountListRow row;
    row.id = "x";
    row.version = 4;
    // The same row reads differently on the two tabs because being on the got list means it was
    // fetched before. A download in the table takes precedence over that, with its percentage
    // while it runs and a retry once it has failed.
    EXPECT_EQ(model.listItemLabel(MyTab::got, row), "GET AGAIN");
    EXPECT_EQ(model.listItemLabel(MyTab::liked, row), "GET");
    model.downloads["x"] = {DownloadView::Failed, 0};
    EXPECT_EQ(model.listItemLabel(MyTab::got, row), "TRY AGAIN");
    model.downloads["x"] = {DownloadView::Downloading, 42};
    EXPECT_EQ(model.listItemLabel(MyTab::got, row), "42%");
    model.downloads.clear();
    // Version 3 on this computer is behind the row's version 4, so an update is offered.
    model.localVersions["x"] = 3;
    EXPECT_EQ(model.listItemAction(row), GetAction::Update);
    model.localVersions["x"] = 0; // a file that carries another id: the got version decides
    row.got_version = 4;
    EXPECT_EQ(model.listItemAction(row), GetAction::InLibrary);
    model.signedIn = false;
    model.localVersions.clear();
    EXPECT_EQ(model.listItemLabel(MyTab::got, row), "SIGN IN");
}

/// A model with a live set "s" in an open collection "c" and a second live set "t".
MySharesModel twoShares()
{
    MySharesModel model;
    model.mine.rows = {sharedAs(mcs::ShareState::Live, 1), sharedAs(mcs::ShareState::Live, 2)};
    model.mine.rows[0].collection_id = "c";
    // The helper gives both rows the id "s"; the prompts look shares up by id, so the second one
    // needs another.
    model.mine.rows[1].id = "t";
    model.mine.collections = {collection("c")};
    model.mine.collections[0].name = "Kit";
    model.mine.collections[0].status = "open";
    model.mineLoaded = true;
    return model;
}

TEST(MySharesModel, UnshareAnswersCloseThePromptOrLeaveItWithTheirText)
{
    struct Case {
        Code code;
        std::string error;
        bool closed;
        mcs::ShareState state;
    };
    using S = mcs::ShareState;
    // Ok, Removed and NotFound all close the prompt, since there is nothing left to unshare. Ok
    // and Removed set the row's state at once; NotFound leaves it as Live until the refresh. The
    // other codes keep the prompt open with a text, so the user can try again.
    const std::vector<Case> cases{
        {Code::Ok, "", true, S::Unshared},
        {Code::Removed, "", true, S::Removed},
        {Code::NotFound, "", true, S::Live},
        {Code::Offline, "You’re offline. Nothing was unshared. Try again when you’re connected.", false, S::Live},
        {Code::Unavailable, "The Community isn’t available right now. Nothing was unshared.", false, S::Live},
        {Code::SignIn, "Sign in to the Brontal store to unshare.", false, S::Live},
        {Code::Malformed, "The Community didn’t unshare it. Try again later, or write to support. (Error 451)", false,
         S::Live},
    };
    for (const auto& c : cases) {
        auto model = twoShares();
        // The flag tells whether the id names a collection or a single share.
        model.askUnshare("t", false);
        ASSERT_TRUE(model.unsharePrompt);
        EXPECT_EQ(model.unshareTitle(), "Unshare “Crunch”?");
        // The test sets the flag itself, as though the request had been sent; the answer must
        // clear it whether it succeeds or fails.
        model.unshareInFlight = true;
        model.askDelete("t", false); // no delete while an unshare waits
        EXPECT_FALSE(model.deletePrompt);
        model.onUnshareAnswer(*model.unsharePrompt, status(c.code));
        EXPECT_FALSE(model.unshareInFlight);
        EXPECT_EQ(model.unshareError, c.error) << static_cast<int>(c.code);
        EXPECT_EQ(model.unsharePrompt.has_value(), !c.closed) << static_cast<int>(c.code);
        EXPECT_EQ(model.refreshWanted, c.closed);
        EXPECT_EQ(model.mine.rows[1].state, c.state);
    }
}

TEST(MySharesModel, ACollectionUnshareSparesTakenDownMembers)
{
    auto model = twoShares();
    model.mine.rows.push_back(share("u", "c"));
    model.mine.rows.back().state = mcs::ShareState::Removed;
    model.mine.rows.push_back(share("v", "c"));
    model.mine.rows.back().state = mcs::ShareState::Live;
    model.askUnshare("c", true);
    ASSERT_TRUE(model.unsharePrompt);
    // The collection now holds s, u and v, but u is already taken down, so 2 are counted.
    EXPECT_EQ(model.unsharePrompt->count, 2u);
    EXPECT_EQ(model.unshareText(), "Its 2 QUBs leave the Community. Copies people already got keep working.");
    model.onUnshareAnswer(*model.unsharePrompt, status(Code::Ok));
    EXPECT_EQ(model.mine.collections[0].status, "unshared");
    EXPECT_EQ(model.mine.rows[0].state, mcs::ShareState::Unshared);
    // The member that was taken down keeps that state; marking it as unshared would hide the
    // take-down from its owner.
    EXPECT_EQ(model.mine.rows[2].state, mcs::ShareState::Removed);
}

TEST(MySharesModel, DeleteAnswersAndTheLastMemberTakesItsCollection)
{
    struct Case {
        Code code;
        std::string message, error;
        bool removed;
    };
    // NotFound counts as deleted when the message is "unknown qub"; with another message it is an
    // error and the row stays. A canceled request reads like being offline.
    const std::vector<Case> cases{
        {Code::Ok, "", "", true},
        {Code::NotFound, "unknown qub", "", true},
        {Code::NotFound, "no such thing",
         "The Community didn’t delete it. Try again later, or write to support. (Error 452)", false},
        {Code::Processing, "", "It’s still being shared. Try again when it’s done.", false},
        {Code::Canceled, "", "You’re offline. Nothing was deleted. Try again when you’re connected.", false},
        {Code::SignIn, "", "Sign in to the Brontal store to delete it.", false},
    };
    for (const auto& c : cases) {
        auto model = twoShares();
        model.expandedCollections = {"c"};
        // Share "s" is the sole member of "c", so deleting it must take the collection and its
        // entry in the expanded set along.
        model.askDelete("s", false);
        ASSERT_TRUE(model.deletePrompt);
        EXPECT_TRUE(model.deletePrompt->alsoCommunity);
        EXPECT_EQ(model.deleteText(),
                  "It leaves the Community and your shares for good. The QUB file on your computer isn’t touched.");
        auto answer = status(c.code);
        answer.message = c.message;
        model.deleteInFlight = true;
        model.onDeleteAnswer(*model.deletePrompt, answer);
        EXPECT_EQ(model.deleteError, c.error) << c.message;
        EXPECT_EQ(model.deletePrompt.has_value(), !c.removed);
        EXPECT_EQ(model.mine.rows.size(), c.removed ? 1u : 2u);
        EXPECT_EQ(model.mine.collections.empty(), c.removed); // its only member went
        EXPECT_EQ(model.expandedCollections.empty(), c.removed);
        // A Processing answer leaves the prompt open yet still asks for a refresh, because the row
        // here says Live and so is out of date.
        EXPECT_EQ(model.refreshWanted, c.removed || c.code == Code::Processing);
    }

    auto model = twoShares();
    // With no members left there is nothing to take out of the Community, so the text speaks of
    // the user's shares alone.
    model.mine.rows.clear();
    model.askDelete("c", true);
    EXPECT_EQ(model.deleteText(), "It leaves your shares for good.");
}

TEST(MySharesModel, ANewListWithoutThePromptsTargetClosesIt)
{
    auto model = twoShares();
    model.askUnshare("t", false);
    model.refreshWanted = true;
    const auto token = model.pendingFetches().at(0).token;
    // Starting from a copy of the current list means the answer differs just in lacking its last
    // row, "t", the one the prompt is about.
    auto answer = model.mine;
    answer.rows.pop_back();
    model.onMineAnswer(token, status(Code::Ok), answer);
    EXPECT_FALSE(model.unsharePrompt);
}

TEST(MySharesModel, SigningInAsksAgainForTheListsThatWantedASignIn)
{
    MySharesModel model;
    model.refreshWanted = true;
    model.gotPageWanted = model.likedPageWanted = 1;
    // Three fetches go out together. Two are refused for want of a sign-in and the liked list
    // loads, so signing in should ask again for just the first two.
    for (const auto& fetch : model.pendingFetches()) {
        if (fetch.kind == Fetched::MyShares)
            model.onMineAnswer(fetch.token, status(Code::SignIn), {});
        else if (fetch.kind == Fetched::Got)
            model.onAccountListAnswer(mcs::AccountList::Got, fetch.token, status(Code::SignIn), {});
        else
            model.onAccountListAnswer(mcs::AccountList::Liked, fetch.token, status(Code::Ok), {});
    }
    EXPECT_EQ(model.got.state, ListState::signIn);
    model.setSignedIn(true);
    const auto due = model.pendingFetches();
    ASSERT_EQ(due.size(), 2u); // the liked list had loaded
    EXPECT_EQ(due[0].kind, Fetched::MyShares);
    EXPECT_EQ(due[1].kind, Fetched::Got);
    EXPECT_EQ(due[1].page, 1u);
    // The model was already signed in, so nothing is asked for again, although the two fetches
    // above are still unanswered.
    model.setSignedIn(true);
    EXPECT_FALSE(model.refreshWanted);

    model.liked.lastResult = ListState::signIn; // loaded once, then refused for a sign-in that went stale
    // The signed-in flag doesn't change here, so this call has to raise the wish itself, starting
    // again from page 1.
    model.askAgainAfterSignIn();
    EXPECT_EQ(model.likedPageWanted, 1);
}

TEST(MySharesModel, TheProfileFiguresCountOnlyWhatIsStillShared)
{
    using S = mcs::ShareState;
    MySharesModel model;
    model.mine.rows = {sharedAs(S::Live, 1), sharedAs(S::Live, 2), sharedAs(S::Unshared, 1),
                       sharedAs(S::Live, 1, {}, "store_samples"), sharedAs(S::Refused, 0, "empty")};
    model.mine.rows[0].rating = {4.0, 3};
    model.mine.rows[1].rating = {5.0, 1};
    for (auto& row : model.mine.rows) {
        row.gets = 10;
        row.likes = 2;
    }
    const auto figures = model.figures();
    EXPECT_EQ(figures.shared, 2u); // the unshared, the taken-down and the never-live one are left out
    EXPECT_EQ(figures.gets, 50u);  // but their gets and likes count
    EXPECT_EQ(figures.likes, 10u);
    EXPECT_EQ(figures.ratingCount, 4u);
    // The average is weighted by votes, (4.0 × 3 + 5.0 × 1) / 4, and the tie at 4.25 rounds up to
    // one decimal.
    EXPECT_DOUBLE_EQ(figures.averageRating, 4.3); // 17 / 4 = 4.25
    // With no votes the average is 0, so no division by zero takes place.
    EXPECT_DOUBLE_EQ(MySharesModel{}.figures().averageRating, 0.0);
}

TEST(MySharesModel, ASavedHandleReachesEveryShare)
{
    auto model = twoShares();
    model.handleEditorOpen = true;
    model.handleField.beginEdit();
    // Puts the editor in the state it has while a save is under way. A refused handle must leave
    // it open with the error, so the user can type another.
    model.handleField.saving = true;
    auto taken = status(Code::HandleTaken);
    model.onHandleAnswer(taken, {});
    EXPECT_EQ(model.handleField.error, "Someone already uses that handle. Try another.");
    EXPECT_TRUE(model.handleEditorOpen);
    model.onHandleAnswer(status(Code::Ok), "newname");
    // The new handle is copied into the list, its rows and its collections at once, so they agree
    // before any reload.
    EXPECT_EQ(model.mine.handle, "newname");
    EXPECT_EQ(model.mine.rows[1].handle, "newname");
    EXPECT_EQ(model.mine.collections[0].handle, "newname");
    EXPECT_FALSE(model.handleEditorOpen);
}

} // namespace
} // namespace bt6::ui::community::logic
