/*
 * Paints the detail page, the cards and the My Shares page from models filled by hand, once in
 * each of two palettes, and takes a snapshot of each state. The fixture sets the shared theme
 * before a test body makes its components, and its suffix keeps the two runs' snapshots apart. In
 * the My Shares test a state is put into the model or the page first, refresh carries it to the
 * controls, and then the snapshot is taken. A few pixel, position and text checks guard what must
 * hold in both palettes.
 */
#include "core/text/MessageText.h"
#include "ui/community/cards/CommunityTermsCard.h"
#include "ui/community/cards/LiveNoteCard.h"
#include "ui/community/cards/SignInCard.h"
#include "ui/community/detail/CommunityDetail.h"
#include "ui/community/detail/DetailGeometry.h"
#include "ui/community/myshares/MySharesPage.h"

#include "support/gui/QuietCommunity.h"
#include "support/gui/Snapshot.h"
#include "support/gui/Stage.h"

#include <gtest/gtest.h>

namespace bt6::ui::community {
namespace {

/// A shared set as the detail page shows it whole: rated, tagged, described, three previews per articulation.
logic::CommunityModel modelWithDetail()
{
    cs::QubDetail detail;
    detail.id = "abc";
    detail.name = "Dry Snare";
    detail.drum = "snare";
    detail.handle = "maker";
    detail.version = 3;
    detail.gets = 1234;
    detail.likes = 42;
    detail.created = 1735689600;
    detail.rating = {4.3, 12};
    detail.tags = {"dry", "wood", "tight"};
    detail.stats = {96, 2, 5, 3, 48000000, 48000, 24};
    detail.wave = std::vector<std::uint8_t>(200, 0);
    // An exponential fall like that of a drum hit: 255 at the first point, 93 at point 40 and 1 at
    // the last, point 199.
    for (std::size_t i = 0; i < detail.wave.size(); ++i)
        detail.wave[i] = static_cast<std::uint8_t>(255 * std::exp(-static_cast<double>(i) / 40.0));
    detail.description = "Recorded in a small wooden room with two close microphones.";
    // Articulations count from 1, and each gets three previews, which makes six in all.
    for (std::uint32_t index = 1; index <= 2; ++index) {
        cs::ArticulationRow row;
        row.index = index;
        row.name = index == 1 ? "Centre" : "Rimshot";
        row.dynamic_groups = 5;
        row.round_robins = 3;
        for (const char* level : {"soft", "medium", "hard"})
            row.previews.push_back({index, level, "https://cdn.example/" + std::string(level)});
        detail.articulations.push_back(row);
    }
    logic::CommunityModel model;
    // The key, the detail's own id and the id given to openDetail must agree.
    model.rows["abc"] = detail;
    model.details["abc"] = detail;
    model.facts.setSignedIn(true);
    model.openDetail("abc");
    return model;
}

// The theme is one shared instance, so the palette has to be put back or it would carry over into
// whichever test runs next in this process.
struct Palettes : testing::TestWithParam<bool> {
    Palettes() { Theme::instance().setColourSafe(GetParam()); }
    ~Palettes() override { Theme::instance().setColourSafe(false); }
    // Gives names such as community-detail and community-detail-colour-safe, so the second run
    // does not write over the first.
    juce::String suffix() const { return GetParam() ? "-colour-safe" : ""; }
};

TEST_P(Palettes, TheDetailPageAndTheCardsPaintInEachPalette)
{
    auto model = modelWithDetail();
    // The hooks hold a plain pointer to it, so it is declared before the page and outlives it.
    test::QuietLanes lanes;
    CommunityHooks hooks;
    hooks.lanes = &lanes;
    CommunityDetail detail(model, hooks);
    test::Stage stage(1200, 760);
    stage.show(detail);
    const auto page = test::saveSnapshot(stage, "community-detail" + suffix());
    // The geometry is worked out apart from the page, so its size must be the same as the stage's.
    const auto get = DetailGeometry(1200, 760).getPill();
    // The point lies 12 pixels inside the pill's left edge, halfway down.
    EXPECT_EQ(page.getPixelAt(get.getX() + 12, get.getCentreY()), themeColour(ThemeColour::accent))
        << "GET is the accent pill";

    CommunityTermsCard terms(CommunityTermsCard::Presentation::overlay);
    test::Stage overlay(1200, 760);
    overlay.show(terms);
    const auto asked = test::saveSnapshot(overlay, "community-terms" + suffix());
    // This corner pixel lies outside the card, so it shows the backdrop.
    EXPECT_NE(asked.getPixelAt(5, 5), themeColour(ThemeColour::background)) << "the backdrop is dimmed";

    ShareLayer layer;
    test::Stage signIn(1200, 760);
    signIn.show(layer);
    showSignInCard(layer, [](std::string, std::string, SignInCard::Answer done) {
        done(std::string("The store didn\xe2\x80\x99t accept that e-mail address and password."));
    });
    // Gives null if the layer shows some other card, which the next check turns into a plain
    // failure.
    auto* card = dynamic_cast<SignInCard*>(layer.currentCard());
    ASSERT_NE(card, nullptr);
    card->email.setText("me@example.com");
    card->password.setText("secret");
    card->submit();
    test::saveSnapshot(signIn, "community-sign-in" + suffix());
    EXPECT_FALSE(card->currentRefusal().isEmpty());

    LiveNoteCard note;
    LiveNote shared;
    shared.id = "share:1";
    shared.name = "Dry Snare";
    shared.drum = "snare";
    // Equal peaks draw a level waveform.
    shared.peaks = std::vector<std::uint8_t>(30, 160);
    note.setNote(shared);
    note.setVisible(true);
    test::Stage strip(640, 58);
    strip.show(note);
    test::saveSnapshot(strip, "community-live-note" + suffix());
}

/// The user's shares as My Shares shows them whole: live sets with their month of gets, a refusal, a take-down, a
/// collection with its members shown, a got list and a liked list.
logic::MySharesModel wholeMyShares()
{
    logic::MySharesModel model;
    model.signedIn = true;
    model.nowSeconds = 1767000000;
    model.mineLoaded = true;
    model.mineState = model.mineLastResult = logic::ListState::ok;
    model.mine.handle = "beatsmith";
    // Gives the shares the same counts, dates and wave, so the rows differ in name, drum, state
    // and version.
    const auto share = [](std::string id, std::string name, std::string drum, cs::ShareState state,
                          std::uint64_t version) {
        cs::MineRow row;
        row.id = std::move(id);
        row.name = std::move(name);
        row.drum = std::move(drum);
        row.state = state;
        row.version = version;
        row.stats.articulations = 2;
        row.created = 1750000000;
        row.updated = 1766900000;
        row.likes = 17;
        row.gets = 230;
        row.rating = {4.2, 9};
        row.wave = std::vector<std::uint8_t>(40, 0);
        // The same fall over 40 points: 255 at the first, 93 at point 8, 1 at the last.
        for (std::size_t i = 0; i < row.wave.size(); ++i)
            row.wave[i] = static_cast<std::uint8_t>(255 * std::exp(-static_cast<double>(i) / 8.0));
        // Uneven days on a slow rise: day 0 gives 0, day 1 gives 7, day 2 gives 3 and day 29 gives
        // 5 + 9 = 14.
        for (int day = 0; day < 30; ++day)
            row.gets_30d.push_back(static_cast<std::uint32_t>((day * 7) % 11 + day / 3));
        return row;
    };
    // The order matters, because the lines below and the test pick rows by index: 1 is the refused
    // share, 2 and 3 go into the collection.
    model.mine.rows = {share("k1", "Big Room Kick", "kick", cs::ShareState::Live, 3),
                       share("s1", "Crack Snare", "snare", cs::ShareState::Refused, 0),
                       share("h1", "Tight Hats", "hh", cs::ShareState::Live, 1),
                       share("t1", "Floor Tom", "tom", cs::ShareState::Live, 1),
                       share("r1", "Wash Ride", "cymbal", cs::ShareState::Removed, 2)};
    model.mine.rows[1].refusal = cs::Refusal{.code = "store_samples", .count = 3};
    model.mine.rows[2].collection_id = model.mine.rows[3].collection_id = "kit";
    cs::CollectionSummary kit;
    kit.id = "kit";
    kit.name = "Studio Kit";
    kit.drum = "other";
    kit.status = "open";
    // Must match the number of rows that carry this collection id. The delete dialog's text speaks
    // of 2 QUBs.
    kit.count = kit.live_count = 2;
    kit.stats.likes = 5;
    kit.created = 1760000000;
    model.mine.collections = {kit};
    // The collection is open, so its members h1 and t1 are listed under it. With k1, s1 and r1
    // beside it the table has 3 + 1 + 2 = 6 rows.
    model.expandedCollections = {"kit"};
    // Both lists get the same three rows, with ids g0 to g2 and ratings 3.5, 4.0 and 4.5.
    for (auto* list : {&model.got, &model.liked}) {
        list->loaded = true;
        list->state = list->lastResult = logic::ListState::ok;
        for (int i = 0; i < 3; ++i) {
            cs::AccountListRow row;
            row.id = "g" + std::to_string(i);
            row.name = std::string(i == 0 ? "Dusty Snare" : i == 1 ? "Punch Kick" : "Bright Crash");
            row.drum = i == 0 ? "snare" : i == 1 ? "kick" : "cymbal";
            row.handle = "maker" + std::to_string(i);
            row.version = 2;
            row.likes = 40 + static_cast<std::uint64_t>(i);
            row.rating = {3.5 + i * 0.5, 4};
            row.at = 1766990000;
            list->rows.push_back(row);
        }
        list->total = 3;
    }
    // Gives the rows three different states: g1 is held locally at the version listed, g2 is 40
    // percent downloaded, and g0 is neither, which is why its label reads GET AGAIN.
    model.localVersions["g1"] = 2;
    model.downloads["g2"] = {logic::DownloadView::Downloading, 40};
    return model;
}

TEST_P(Palettes, MySharesPaintsItsTabsAndBothConfirmations)
{
    auto model = wholeMyShares();
    CommunityHooks hooks;
    MySharesPage page(model, hooks);
    test::Stage stage(1280, 800);
    stage.show(page);
    page.refresh();
    // Kept for later: the row's pill is checked in it, and its corner pixel is what the dimmed
    // page is compared with.
    const auto shared = test::saveSnapshot(stage, "my-shares-shared" + suffix());
    ASSERT_TRUE(page.fixButton.isVisible()) << "the refusal's notice offers FIX IT";
    const auto frame = page.tableFrame();
    EXPECT_EQ(frame.getY(), 280);
    EXPECT_EQ(page.table.rowCount(), 6); // four shares, the collection and its two members in place of two rows
    // Row 1 is the refused share, the one that offers a fix. The result is empty when a row has no
    // action button.
    const auto fix = page.table.actionButtonBounds({0, 1 * MySharesPage::rowHeight, page.table.getWidth(), 54});
    ASSERT_FALSE(fix.isEmpty());
    // The button's bounds are in the table's coordinates. Adding the scroll view's position gives
    // page coordinates, which holds while the view is scrolled to the top.
    const auto inPage = page.scrollView.getPosition() + fix.getPosition();
    EXPECT_EQ(shared.getPixelAt(inPage.x + 8, inPage.y + fix.getHeight() / 2), themeColour(ThemeColour::accent))
        << "the row's FIX IT is a filled pill";

    model.tab = logic::MyTab::got;
    page.refresh();
    test::saveSnapshot(stage, "my-shares-got" + suffix());
    // The refusal is still in the model, but its button belongs to the shared tab.
    EXPECT_FALSE(page.fixButton.isVisible());
    EXPECT_EQ(model.listItemLabel(logic::MyTab::got, model.got.rows[0]), "GET AGAIN");
    model.tab = logic::MyTab::liked;
    page.refresh();
    test::saveSnapshot(stage, "my-shares-liked" + suffix());

    model.tab = logic::MyTab::shared;
    page.beginHandleEdit();
    page.handleEditor.setText("x", true);
    // Put straight into the model, as no hook is there to refuse the handle; refresh then shows
    // it.
    model.handleField.error = "Someone already uses that handle. Try another.";
    page.refresh();
    test::saveSnapshot(stage, "my-shares-handle" + suffix());
    // Ends the edit so that the dialogs below are painted over the ordinary page.
    page.cancelHandleEdit();

    // The flag is false for a single share and true for a collection, as in the delete request
    // below.
    page.askUnshare("k1", false);
    ASSERT_TRUE(page.unshareDialog.isVisible());
    model.unshareError = withErrorNumber("The Community didn’t unshare it. Try again later, or write to support.", 451);
    page.refresh();
    const auto unshare = test::saveSnapshot(stage, "my-shares-unshare" + suffix());
    // Compared with the earlier snapshot at the same pixel, so the test needs no figure for the
    // dimmed colour.
    EXPECT_NE(unshare.getPixelAt(5, 5), shared.getPixelAt(5, 5)) << "the page is dimmed";
    // Withdraws the first question before the second is asked, so that the last snapshot shows the
    // delete dialog alone.
    model.unsharePrompt.reset();
    page.askDelete("kit", true);
    ASSERT_TRUE(page.deleteDialog.isVisible());
    page.refresh();
    test::saveSnapshot(stage, "my-shares-delete" + suffix());
    EXPECT_EQ(page.deleteDialog.bodyText(),
              juce::String::fromUTF8("Its 2 QUBs leave the Community and your shares for good. The files on your "
                                     "computer aren’t touched."));
}

// Runs both tests with false and with true, which makes four runs.
INSTANTIATE_TEST_SUITE_P(CommunityLook, Palettes, testing::Bool());

} // namespace
} // namespace bt6::ui::community
