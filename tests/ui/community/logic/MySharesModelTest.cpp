#include "ui/community/logic/MySharesModel.h"

#include <gtest/gtest.h>

namespace bt6::ui::community::logic {
namespace {

using Code = mcs::CommunityStatus::Code;
using Row = MySharesModel::Row;

mcs::CommunityStatus status(Code code)
{
    return mcs::CommunityStatus::make(code, 0);
}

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
    EXPECT_EQ(due[0].kind, 0);
    EXPECT_TRUE(model.pendingFetches().empty()); // out already

    model.onMineAnswer(due[0].token, status(Code::Offline), {});
    EXPECT_EQ(model.mineState, ListState::offline);

    model.refreshWanted = true;
    const auto first = model.pendingFetches().at(0).token;
    mcs::MineAnswer answer;
    answer.handle = "drummer";
    answer.rows = {share("a"), share("b")};
    model.onMineAnswer(first - 1, status(Code::Ok), answer); // superseded
    EXPECT_FALSE(model.mineLoaded);
    model.expandedCollections = {"gone"};
    model.onMineAnswer(first, status(Code::Ok), answer);
    EXPECT_EQ(model.tabLabel(MyTab::shared), "SHARED · 2");
    EXPECT_EQ(model.handleField.handle, "drummer");
    EXPECT_TRUE(model.expandedCollections.empty());

    model.refreshWanted = true;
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
    EXPECT_EQ(due[0].kind, 1);
    mcs::AccountListPage page;
    page.total = 100;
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
    EXPECT_EQ(model.displayRows(), (std::vector<Row>{{0, 0}, {1, 1}, {0, 2}, {1, 0}}));
    model.expandedCollections = {"c1"};
    EXPECT_EQ(model.displayRows(), (std::vector<Row>{{0, 0}, {1, 1}, {2, 1}, {2, 3}, {0, 2}, {1, 0}}));
    EXPECT_EQ(model.collectionSizeText(model.mine.collections[1]), "2 QUBs · a collection");
    EXPECT_EQ(model.shareIds(), (std::set<std::string>{"a", "b", "c", "d"}));
}

TEST(MySharesModel, SparkLinesAndHandleTexts)
{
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
    model.resetHandleEditor();
    EXPECT_FALSE(model.handleEditorOpen);
    EXPECT_FALSE(model.handleField.editing);
    EXPECT_TRUE(model.handleField.error.empty());
}

} // namespace
} // namespace bt6::ui::community::logic
