/*
 * Checks the layout, text and hit-test functions behind the community list, the collections rail
 * and the collection header. Each test fills a model or a summary by hand, passes plain rectangles
 * and points to free functions and compares pixels, labels or hit kinds, so no component is shown
 * or painted. Later checks probe points taken from rectangles that an earlier layout call
 * returned, which ties drawing positions to click positions. A changed margin or row height has to
 * be carried into the numbers here.
 */
#include "ui/community/CollectionHeader.h"
#include "ui/community/CollectionsRail.h"
#include "ui/community/ListView.h"

#include <gtest/gtest.h>

namespace bt6::ui::community {
namespace {

logic::CollectionSummary collection(const std::string& id, std::uint64_t count, const std::string& handle)
{
    logic::CollectionSummary c;
    c.id = id;
    c.count = count;
    c.handle = handle;
    return c;
}

TEST(CollectionsRail, RowsShrinkToWhatIsLeftAndTheClosingLineStaysAtTheBottom)
{
    logic::CommunityModel model;
    const auto fetches = model.pendingFetches();
    // The home view asks for the trending rail first and this one second. Its token goes back with
    // the page below, which is how the model knows the answer belongs to the current request.
    ASSERT_EQ(fetches.at(1).kind, logic::CommunityModel::FetchKind::CollectionsRail);
    core::store::community::CatalogPage page;
    for (int i = 0; i < 3; ++i) {
        core::store::community::CatalogItem item;
        item.kind = core::store::community::CatalogItem::Kind::Collection;
        item.collection = collection("c" + std::to_string(i), 1, "");
        page.items.push_back(std::move(item));
    }
    model.onCollectionsRailPage(fetches.at(1).token, {}, page);
    const auto rail = layoutRail(model, {0, 0, 336, 200});
    ASSERT_EQ(rail.rows.size(), 3u);
    // From y 46 to the bottom margin at 184 (200 - 16) there are 138 pixels. The first row takes
    // 72 and the second gets 56 after a gap of 10, so nothing is left for the third.
    EXPECT_EQ(rail.rows[0].bounds, juce::Rectangle<int>(16, 46, 304, 72));
    EXPECT_EQ(rail.rows[1].bounds.getHeight(), 56);
    EXPECT_EQ(rail.rows[2].bounds.getHeight(), 0);
    EXPECT_EQ(rail.rowAt({100, 60})->id, "c0");
    EXPECT_EQ(rail.rowAt(rail.rows[2].bounds.getPosition()), nullptr) << "a row of no height takes no click";
    EXPECT_EQ(rail.closingBox, juce::Rectangle<int>(16, 148, 304, 36));

    EXPECT_EQ(railSizeLine(collection("a", 1, "")), "1 QUB");
    EXPECT_EQ(railSizeLine(collection("a", 1200, "maker")), juce::String::fromUTF8("1,200 QUBs \xc2\xb7 by maker"));
    EXPECT_EQ(railStateText(logic::LoadState::Unavailable), "Collections could not be loaded.");
}

TEST(ListView, ColumnsShareTheWidthAndHeadsChooseTheirSort)
{
    const auto columns = listColumns({0, 0, 1048, 46});
    EXPECT_EQ(columns[0], juce::Rectangle<int>(14, 0, 44, 46));
    // 14 margin + 44 lead box + 14 gap = 72. The other ten columns share the remaining 1048 - 72 =
    // 976 pixels.
    EXPECT_EQ(columns[1].getX(), 72);
    EXPECT_EQ(columns[1].getWidth(), 249); // 976 × 2.6 / 10.2, rounded
    // Each width is rounded, so the last edge may miss the full width by a pixel.
    EXPECT_NEAR(columns[10].getRight(), 1048, 1);
    EXPECT_EQ(listHeadSortAt({0, 0, 1048, 38}, columns[2].getX()), logic::sortKey::bestMatch);
    // getRight() is one past the column; the pixel before it still belongs to the column.
    EXPECT_EQ(listHeadSortAt({0, 0, 1048, 38}, columns[9].getRight() - 1), logic::sortKey::mostGets);
    EXPECT_EQ(listHeadSortAt({0, 0, 1048, 38}, 20), -1);
    EXPECT_EQ(listHeadSortAt({0, 0, 1048, 38}, columns[10].getX() + 5), -1);

    const auto pill = listActionBounds(columns[10], "IN LIBRARY", 4);
    EXPECT_EQ(pill.getRight(), static_cast<float>(columns[10].getRight()));
    EXPECT_LE(pill.getWidth(), static_cast<float>(columns[10].getWidth()));
    EXPECT_EQ(pill.getHeight(), 26.0f);
}

TEST(ListView, ClicksReachTheLeadBoxOnlyForARowWithAPreview)
{
    logic::CommunityModel model;
    model.showAllTrending();
    model.listState = logic::LoadState::Loaded;
    for (const auto* id : {"a", "b"}) {
        logic::QubSummary row;
        row.id = id;
        if (row.id == "a")
            row.preview = core::store::community::Preview{0, "hard", "https://cdn.example/a"};
        model.rows[id] = row;
        model.shownIds.push_back(id);
    }
    // Rows are 46 high: y 10 is in row a, y 56 in row b (46 to 91) and y 100 below both. x 20 lies
    // in the lead box (14 to 57), which falls back to opening the row when it has no preview.
    EXPECT_EQ(listHitAt(model, 1048, {20, 10}, {}).kind, GridHit::Kind::Audition);
    EXPECT_EQ(listHitAt(model, 1048, {20, 56}, {}).kind, GridHit::Kind::Open);
    EXPECT_EQ(listHitAt(model, 1048, {20, 100}, {}).kind, GridHit::Kind::Nothing);
    // The retry box covers row a here and is tested before it.
    EXPECT_EQ(listHitAt(model, 1048, {20, 10}, {{0, 0, 100, 100}, {}}).kind, GridHit::Kind::Retry);
    // Two rows need 2 × 46 + 30 = 122 pixels, less than the view, so the canvas fills the view's
    // 300.
    EXPECT_EQ(listCanvasHeight(model, 300), 300);
    model.shownIds.resize(40, "b");
    EXPECT_EQ(listCanvasHeight(model, 300), 40 * 46 + 30);
}

TEST(CollectionHeader, MetaLineLeavesOutWhatIsEmptyAndGetAllSitsAtTheRight)
{
    auto c = collection("c", 1, "maker");
    EXPECT_EQ(collectionMetaLine(c), juce::String::fromUTF8("by maker  \xc2\xb7  1 QUB"));
    c.handle.clear();
    c.count = 0;
    c.description = "Dry kit";
    EXPECT_EQ(collectionMetaLine(c), "Dry kit");

    logic::CommunityModel model;
    model.openCollection("c");
    const auto pill = getAllBounds(model, 1000, 700);
    EXPECT_EQ(pill.getRight(), 1000 - 6);
    // The pill is centred on y 28, half of its 34 pixels above it.
    EXPECT_EQ(pill.getY(), 28 - 17);
    EXPECT_EQ(pill.getHeight(), 34);
}

} // namespace
} // namespace bt6::ui::community
