/*
 * Paints the store page, the library banner in its wide and narrow forms, and the offer card, once
 * per palette, and saves a picture of each. Models are filled by hand with made-up libraries, so
 * no catalogue is fetched. Single pixels are then compared with theme colours, at places taken
 * from the layout functions, so that a part painted in the wrong colour fails without a stored
 * reference picture. The palette is shared state: it is set before a test body runs and put back
 * after it.
 */
#include "support/gui/Snapshot.h"
#include "support/gui/Stage.h"
#include "ui/library/banner/IncludedLibraryBanner.h"
#include "ui/library/store/StoreModal.h"
#include "ui/store/StorePage.h"

#include <gtest/gtest.h>

namespace bt6::ui::store {
namespace {

using core::store::DownloadEntry;

core::store::StoreLibrary library(std::string id, std::string name, bool owned)
{
    // The link is built from row.id, because id has been moved from by then. The size is 700 ×
    // 1024 × 1024 bytes.
    core::store::StoreLibrary row;
    row.id = std::move(id);
    row.name = std::move(name);
    row.owned = owned;
    row.bytes = 734003200;
    row.pageUrl = "https://shop.example/" + row.id;
    return row;
}

struct Palettes : testing::TestWithParam<bool> {
    Palettes() { Theme::instance().setColourSafe(GetParam()); }
    ~Palettes() override { Theme::instance().setColourSafe(false); }
    // Keeps the pictures of the two palettes from overwriting each other.
    juce::String suffix() const { return GetParam() ? "-colour-safe" : ""; }
};

TEST_P(Palettes, TheStorePageTheBannerAndTheOffersCardPaintInEachPalette)
{
    StorePage page({});
    auto& model = page.model();
    model.catalogLoaded = true;
    // Gives the list three different rows: one owned and 40 percent downloaded, one not owned, and
    // one installed.
    model.setInstalled({"starter"});
    model.setLibraries({library("drums", "Studio Drums", true), library("vault", "Vintage Vault", false),
                        library("starter", "Starter Kits", true)});
    DownloadEntry running;
    running.state = DownloadEntry::State::Downloading;
    running.progress = {40, 100};
    model.setDownload("drums", running);
    bt6::test::Stage stage(1480, 880);
    stage.show(page);
    page.refresh();
    const auto list = bt6::test::saveSnapshot(stage, "store-page" + suffix());
    const auto row = layOutStorePage(1480, 880, model).rows[0];
    // Sampled 4 px inside the row's left edge at half its height, where the row background should
    // show.
    EXPECT_EQ(list.getPixelAt(row.getX() + 4, row.getCentreY()), themeColour(ThemeColour::raised));

    model.openDetail("drums");
    core::store::LibraryDetail detail{.library = library("drums", "Studio Drums", true),
                                      .description = "Two rooms, three kits, every hit at twelve levels."};
    detail.clips = {{"Groove", "https://cdn.example/groove.flac"}, {"Fill", "https://cdn.example/fill.flac"}};
    // The detail is handed over after its row is opened, as an answer that arrives later.
    model.takeDetail(detail);
    page.updatePreviewMark("https://cdn.example/groove.flac", true);
    bt6::test::saveSnapshot(stage, "store-page-detail" + suffix());

    library::IncludedLibraryBanner banner;
    banner.setContent({.visible = true,
                       .primaryEnabled = true,
                       .progress = 0.4f,
                       .title = "Update available to your sample library",
                       .note = "Download paused. Your progress is saved.",
                       .primaryText = "RESUME",
                       .closable = true,
                       .lines = {{"Brush Kit", "  120.0 MB"}, {"Vintage Toms", "  88.0 MB"}}});
    bt6::test::Stage strip(900, banner.preferredHeight());
    strip.show(banner);
    const auto shownBanner = bt6::test::saveSnapshot(strip, "store-banner" + suffix());
    // The bar lies along the bottom of the wide banner. 2 px past its left end is well within the
    // filled 40 percent, so the accent colour must be there.
    EXPECT_EQ(shownBanner.getPixelAt(14 + 2, banner.preferredHeight() - 4), themeColour(ThemeColour::accent));

    // The sample pane's narrow form: the long title on two lines, the buttons below the kits, the bar last.
    library::IncludedLibraryBanner narrow;
    narrow.stacked = true;
    narrow.setContent(banner.getContent());
    const auto rows = narrow.stackedMetrics(270);
    // An assertion, because the stage below takes its height from the same measurements.
    ASSERT_EQ(rows.titleHeight, 40);
    bt6::test::Stage column(270, rows.totalHeight);
    column.show(narrow);
    const auto shownNarrow = bt6::test::saveSnapshot(column, "store-banner-stacked" + suffix());
    EXPECT_EQ(shownNarrow.getPixelAt(14 + 2, rows.progressTop), themeColour(ThemeColour::accent));

    library::LibraryViewModel offers;
    library::QubEntry offer;
    offer.name = "Deluxe Snares";
    offer.summary = "SNARE \xC2\xB7 12 SETS";
    offer.publisher = "Corner Studio";
    offer.detail = "Kit \xC2\xB7 $49";
    offer.storeOnly = true;
    offer.storeId = "deluxe";
    offers.setLaneList(core::Lane::Snare, {offer});
    // Opens the offer by its row number, so the lane's list has to be filled first.
    offers.openStoreRow(core::Lane::Snare, 0);
    library::StoreModal modal(offers, nullptr);
    bt6::test::Stage card(816, 560);
    card.show(modal);
    const auto shownCard = bt6::test::saveSnapshot(card, "store-modal" + suffix());
    const auto store = library::layOutStoreModal(816, 560, offers.storeButtonText()).store;
    // Recomputes the button's place with the same size and button text as the card, then samples
    // near its top edge.
    EXPECT_EQ(shownCard.getPixelAt(store.getX() + 20, store.getY() + 3), themeColour(ThemeColour::accent));
}

// Runs the test twice, with the normal palette for false and the colour-safe one for true.
INSTANTIATE_TEST_SUITE_P(StoreLook, Palettes, testing::Bool());

} // namespace
} // namespace bt6::ui::store
