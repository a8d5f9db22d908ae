/*
 * Opens the store modal on a real LibraryViewModel and checks its size, its buttons and the
 * purchase steps behind them. Clicks reach the model, which calls the fixture for previews and
 * loads and a checkout object for purchases, so a test reads the outcome from recorded lists and
 * the model's store state. The StorePurchases tests leave the modal's buttons alone and call the
 * model directly; there a download advances when pumpPurchase() reads a changed status.
 */
#include "ui/library/store/StoreModal.h"

#include "core/Utf8.h"
#include "support/gui/Controls.h"
#include "support/gui/Stage.h"
#include "ui/library/store/StorePurchases.h"
#include "ui/library/support/LibraryRows.h"
#include "ui/library/support/QuietLibrary.h"

#include <gtest/gtest.h>

namespace bt6::ui::library {
namespace {

using library::test::offer;
using library::test::row;
using State = core::store::DownloadEntry::State;
constexpr int snare = core::Lane::Snare;

/// The modal open on the snare's offer, with hooks that record what it asks for.
struct OpenModal : library::test::QuietSets, library::test::QuietPreviews {
    explicit OpenModal(int parentHeight = 920) : stage(1480, parentHeight)
    {
        // The offer sits at index 1, behind a normal row, and openStoreRow() below takes that
        // index.
        model.setLaneList(snare, {row("A", "/sets/a.qub"), offer("Deluxe", "Kit \xC2\xB7 $49")});
        model.hooks.sets = this;
        model.hooks.previews = this;
        model.openStoreRow(snare, 1);
        modal.onClosed = [this] { ++closed; };
        stage.show(modal, {0, 0, StoreModal::width, StoreModal::height});
        // The size given to show() does not depend on the parent's height, so this call by hand
        // makes the modal fit itself to the stage it is now in.
        modal.parentHierarchyChanged();
    }

    void previewEntry(int, const QubEntry& entry, int articulation) override
    {
        previews.emplace_back(entry.name, articulation);
    }
    void loadEntry(int lane, const QubEntry& entry) override { loads.emplace_back(lane, entry.name); }

    // Works the layout out again from the modal's present size and button text, since both can
    // change during a test. Ask for a click point right before the click, not earlier.
    StoreModalLayout layout() const
    {
        return layOutStoreModal(modal.getWidth(), modal.getHeight(), model.storeButtonText());
    }

    LibraryViewModel model;
    bt6::test::Stage stage;
    // Declared after the model and the stage, so it is destroyed before both.
    StoreModal modal{model, nullptr};
    std::vector<std::pair<std::string, int>> previews;
    std::vector<std::pair<int, std::string>> loads;
    int closed = 0;
};

TEST(StoreModal, IsShorterInAShortParentAndItsBottomRowsMoveUpWithIt)
{
    OpenModal tall;
    EXPECT_EQ(tall.modal.getBounds().getWidth(), 816);
    EXPECT_EQ(tall.modal.getHeight(), 560);
    OpenModal shortOne(600);
    EXPECT_EQ(shortOne.modal.getWidth(), 816);
    EXPECT_EQ(shortOne.modal.getHeight(), 400);
    // The bottom rows keep their distance from the lower edge: the store button starts at 560 - 63
    // = 497 in the tall modal and at 337 in the short one, a shift of the 160 px that the modal
    // lost.
    EXPECT_EQ(shortOne.layout().store.getY(), 400 - 63);
    EXPECT_EQ(tall.layout().store.getY() - shortOne.layout().store.getY(), 160);
    EXPECT_EQ(shortOne.layout().strip.getY(), 400 - 118);
    EXPECT_EQ(shortOne.modal.previewLevel.getY(), 400 - 53);
}

TEST(StoreModal, TheStoreButtonKeepsOneWidthThroughItsStates)
{
    const char* texts[]{"BUY \xC2\xB7 $49", "PURCHASING\xE2\x80\xA6", "DOWNLOADING 7%", "DOWNLOADING 100%",
                        "INSTALLED \xE2\x9C\x93"};
    // The first text sets the reference. Load and audition are placed leftwards from the store
    // button, so if its width followed its text, both would move during a download.
    const auto first = layOutStoreModal(816, 560, core::utf8(texts[0]));
    for (const char* text : texts) {
        const auto layout = layOutStoreModal(816, 560, core::utf8(text));
        EXPECT_EQ(layout.store, first.store) << text;
        EXPECT_EQ(layout.audition, first.audition) << text;
        EXPECT_EQ(layout.store.getRight(), 816 - 18);
        EXPECT_EQ(layout.load.getRight(), layout.store.getX() - 8);
        EXPECT_EQ(layout.audition.getRight(), layout.load.getX() - 8);
    }
}

TEST(StoreModal, TheArtAndAuditionPlayTheShownOfferWhereverItsRowIs)
{
    OpenModal t;
    bt6::test::click(t.modal, t.layout().art.getCentre());
    bt6::test::click(t.modal, t.layout().audition.getCentre());
    EXPECT_EQ(t.previews, (std::vector<std::pair<std::string, int>>{{"Deluxe", 0}, {"Deluxe", 0}}));
    EXPECT_EQ(t.modal.auditionPosition(), 0);

    // An offer of a lane that the rows do not show: nothing plays, the mark still runs.
    t.model.setLaneList(core::Lane::Ride, {offer("Ride Deluxe", "Kit \xC2\xB7 $49")});
    t.model.openStoreRow(core::Lane::Ride, 0);
    ASSERT_EQ(t.model.storeEntry()->name, "Ride Deluxe");
    // Drops the earlier clicks, so that an empty list proves that the next one played nothing.
    t.previews.clear();
    bt6::test::click(t.modal, t.layout().audition.getCentre());
    EXPECT_TRUE(t.previews.empty());
    EXPECT_EQ(t.modal.auditionPosition(), 0);
}

TEST(StoreModal, BuysOnlyWhileOnlineAndLoadsOnceInstalled)
{
    OpenModal t;
    struct Counting final : StoreCheckout {
        int asked = 0;
        // Counts the request and accepts it: after the increment the count is at least 1, so the
        // result is true.
        bool startPurchase(int, int, const QubEntry&) override { return ++asked > 0; }
        void pumpPurchase(LibraryViewModel&) override {}
        void purchaseCancelled(int, int) override {}
    } checkout;
    const auto& asked = checkout.asked;
    t.model.hooks.checkout = &checkout;
    t.model.store.online = false;
    bt6::test::click(t.modal, t.layout().store.getCentre());
    EXPECT_EQ(asked, 0);
    t.model.store.online = true;
    bt6::test::click(t.modal, t.layout().store.getCentre());
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(t.model.store.state, StorePurchase::purchasing);

    // This checkout's pump does nothing, so the test itself tells the model that the purchase has
    // started and been installed.
    t.model.purchaseStarted();
    t.model.purchaseInstalled();
    ASSERT_TRUE(t.model.storeEntry()->installed);
    bt6::test::click(t.modal, t.layout().load.getCentre());
    EXPECT_EQ(t.loads, (std::vector<std::pair<int, std::string>>{{snare, "Deluxe"}}));
    EXPECT_FALSE(t.model.store.open);
    EXPECT_EQ(t.closed, 1);
}

TEST(StoreModal, TheCloseButtonClosesTheDetailAndTheFavouriteStaysHidden)
{
    OpenModal t;
    EXPECT_FALSE(t.modal.favouriteButton.isVisible());
    bt6::test::click(bt6::test::control<juce::Button>(t.modal, "Close store detail"));
    EXPECT_FALSE(t.model.store.open);
    EXPECT_EQ(t.closed, 1);
}

TEST(StorePurchases, AnOwnedOfferDownloadsAndAnyOtherOpensItsPage)
{
    OpenModal t;
    core::store::DownloadEntry status;
    std::vector<std::string> downloads, pages;
    std::vector<std::vector<std::string>> installed;
    bool owned = true;
    // The lambdas refer to the test's variables, so a later change of owned or status changes what
    // the hooks answer.
    const auto provider = [&] {
        core::store::PurchaseHooks hooks;
        hooks.isOwned = [&](const std::string&) { return owned; };
        hooks.pageOf = [](const std::string& id) { return "https://shop.example/" + id; };
        hooks.download = [&](const std::string& id) { return downloads.emplace_back(id), true; };
        hooks.statusOf = [&](const std::string&) { return status; };
        return hooks;
    };
    StorePurchases purchases(t.model, provider,
                             {.openPage = [&](const std::string& page) { pages.push_back(page); },
                              .onInstalled = [&](const auto& files) { installed.push_back(files); }});

    // An offer that is not owned opens its page and gives false, and no download is asked for. Its
    // id is the one that offer() makes from the name, store-Deluxe.
    owned = false;
    EXPECT_FALSE(t.model.buyStoreOffer());
    EXPECT_EQ(pages, (std::vector<std::string>{"https://shop.example/store-Deluxe"}));
    owned = true;
    ASSERT_TRUE(t.model.buyStoreOffer());
    EXPECT_EQ(downloads, (std::vector<std::string>{"store-Deluxe"}));

    status.state = State::Downloading;
    // 30 of 120 makes 25 percent.
    status.progress = {30, 120};
    purchases.pumpPurchase(t.model);
    EXPECT_EQ(t.model.store.state, StorePurchase::downloading);
    EXPECT_EQ(t.model.store.percent, 25);

    status.state = State::Installed;
    status.installedFiles = {"/Store/Deluxe/Deluxe.qub"};
    purchases.pumpPurchase(t.model);
    // The second pump meets the same Installed status and must not report the files again.
    purchases.pumpPurchase(t.model);
    EXPECT_EQ(t.model.store.state, StorePurchase::installed);
    EXPECT_EQ(installed, (std::vector<std::vector<std::string>>{{"/Store/Deluxe/Deluxe.qub"}}));
}

TEST(StorePurchases, AFailedDownloadTellsTheModalWhy)
{
    OpenModal t;
    core::store::DownloadEntry status;
    std::vector<std::string> cancelled;
    StorePurchases purchases(t.model,
                             [&] {
                                 core::store::PurchaseHooks hooks;
                                 hooks.isOwned = [](const std::string&) { return true; };
                                 hooks.download = [](const std::string&) { return true; };
                                 hooks.statusOf = [&](const std::string&) { return status; };
                                 hooks.cancel = [&](const std::string& id) { cancelled.push_back(id); };
                                 return hooks;
                             },
                             {});
    ASSERT_TRUE(t.model.buyStoreOffer());
    // A failure returns the store state to offer and passes the status text on as the error.
    status.state = State::Failed;
    status.statusText = "store unreachable";
    purchases.pumpPurchase(t.model);
    EXPECT_EQ(t.model.store.error, "store unreachable");
    EXPECT_EQ(t.model.store.state, StorePurchase::offer);
    // The offer is named by lane and row index here; row 1 of the snare's list leads to the id
    // store-Deluxe.
    purchases.purchaseCancelled(snare, 1);
    EXPECT_EQ(cancelled, (std::vector<std::string>{"store-Deluxe"}));
}

} // namespace
} // namespace bt6::ui::library
