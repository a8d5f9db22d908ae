/*
 * Drives the my-shares page through real clicks and key presses, with the test itself playing the
 * service behind it. Rig implements the hook interfaces and stores the callbacks it is handed, so
 * a request stays open until a test calls its callback with a status. That makes the states in
 * between, such as a busy dialog or a disabled button, visible to the checks. Most tests start
 * with open(), which requests the lists and answers the one of shared sets; the other two lists
 * stay unanswered unless a test replies. Results are read from the model, the visible controls and
 * the recorded calls.
 */
#include "ui/community/myshares/MySharesPage.h"

#include "support/MessageLoop.h"
#include "support/gui/Controls.h"
#include "support/gui/QuietCommunity.h"
#include "support/gui/Stage.h"

#include <gtest/gtest.h>

namespace bt6::ui::community {
namespace {

namespace cs = core::store::community;
using Code = cs::CommunityStatus::Code;
using logic::MyTab;

cs::CommunityStatus status(Code code, std::string message = {})
{
    auto s = cs::CommunityStatus::make(code, 0);
    s.message = std::move(message);
    return s;
}

cs::MineRow liveShare(std::string id, std::string name)
{
    cs::MineRow row;
    row.id = std::move(id);
    row.name = std::move(name);
    row.drum = "kick";
    row.state = cs::ShareState::Live;
    row.version = 2;
    row.gets_30d = {0, 3, 1, 7};
    return row;
}

/// A shown page whose requests wait until the test answers them.
struct Rig : test::QuietSignIn, test::QuietMyShares, test::QuietDownloads, test::QuietSharing {
    test::Stage stage{1200, 800};
    logic::MySharesModel model;
    CommunityHooks hooks;
    std::vector<Answered<cs::MineAnswer>> mineRequests;
    std::vector<Answered<cs::AccountListPage>> listRequests;
    // Each entry pairs a text naming the action and id with the callback that answers it. Calling
    // the second part ends the request.
    std::vector<std::pair<std::string, StatusAnswered>> sent;
    std::vector<std::pair<std::string, Answered<std::string>>> handles;
    std::vector<std::string> calls;
    // Declared after the model and hooks it is built on, so it is destroyed before them. It is a
    // pointer because the hooks are filled in the constructor body, before the page is made.
    std::unique_ptr<MySharesPage> page;

    Rig()
    {
        hooks.account = this;
        hooks.myShares = this;
        hooks.downloads = this;
        hooks.sharing = this;
        page = std::make_unique<MySharesPage>(model, hooks);
        // Sends whatever the model wants as soon as the page reports a change. Without this, a
        // click would change the model but no request would reach the rig.
        page->onChanged = [this] { page->pump(); };
        stage.show(*page);
        stage.addToDesktop(0);
        // Waits up to five seconds for the window to appear, since showing it needs the message
        // loop to run.
        test::pumpUntil([this] { return page->isShowing(); }, 5000);
    }

    bool isSignedIn() override { return true; }
    void fetchMine(Answered<cs::MineAnswer> done) override { mineRequests.push_back(std::move(done)); }
    void fetchAccountList(cs::AccountList, unsigned, Answered<cs::AccountListPage> done) override
    {
        // Which list was asked for is not recorded, so tests tell the callbacks apart by order.
        // After open(), index 0 is the GOT list.
        listRequests.push_back(std::move(done));
    }
    void unshare(std::string id, StatusAnswered done) override { sent.emplace_back("unshare " + id, std::move(done)); }
    void deleteShare(std::string id, StatusAnswered done) override
    {
        sent.emplace_back("delete " + id, std::move(done));
    }
    void unshareCollection(std::string id, StatusAnswered done) override
    {
        sent.emplace_back("unshare collection " + id, std::move(done));
    }
    void deleteCollection(std::string id, StatusAnswered done) override
    {
        sent.emplace_back("delete collection " + id, std::move(done));
    }
    void setHandle(std::string handle, Answered<std::string> done) override
    {
        handles.emplace_back(std::move(handle), std::move(done));
    }
    logic::GetAnswer getQub(const std::string& id) override
    {
        calls.push_back("get " + id);
        // Reports the download as started at once, which is what puts the row into its queued
        // state.
        return logic::GetAnswer::started;
    }
    void fixShare(std::string id, std::string name, std::optional<cs::Refusal> refusal) override
    {
        calls.push_back("fix " + id + " " + name + " " + (refusal ? refusal->code : "none"));
    }

    // Takes the window off the desktop while the page and stage still exist; the members are
    // destroyed after this body.
    ~Rig() { stage.removeFromDesktop(); }

    /// Opens the page as the pane does and answers the my-shares request.
    void open(cs::MineAnswer answer)
    {
        // The wanted flags must be set before pump(), which turns them into requests: one for the
        // shares and one each for the first GOT and liked pages.
        model.refreshWanted = true;
        model.gotPageWanted = model.likedPageWanted = 1;
        page->sync(true);
        page->pump();
        page->refresh();
        // A failure here leaves only open(), not the calling test, which would carry on with an
        // unanswered page.
        ASSERT_EQ(mineRequests.size(), 1u);
        // The callback is moved out and the list emptied before it is called. The answer may lead
        // to new requests, and these would otherwise be added to the list while it is in use, or
        // be wiped afterwards.
        auto done = std::move(mineRequests.back());
        mineRequests.clear();
        done(status(Code::Ok), std::move(answer));
    }

    // Tests rely on the order: rows[0] is "k1" and rows[1] is "s1".
    static cs::MineAnswer twoShares()
    {
        cs::MineAnswer answer;
        answer.handle = "drummer";
        answer.rows = {liveShare("k1", "Big Kick"), liveShare("s1", "Crack Snare")};
        return answer;
    }
};

TEST(MySharesPage, UnshareSendsOneRequestAndARefusalKeepsTheDialogWithItsErrorNumber)
{
    Rig rig;
    rig.open(Rig::twoShares());
    // With false the request goes out as a plain unshare; collections have a separate hook.
    rig.page->askUnshare("s1", false);
    ASSERT_TRUE(rig.page->unshareDialog.isVisible());
    EXPECT_EQ(rig.page->unshareDialog.titleText(), juce::String::fromUTF8("Unshare “Crack Snare”?"));

    test::click(rig.page->unshareDialog.confirmButton);
    test::click(rig.page->unshareDialog.confirmButton); // disabled while the first one is out
    ASSERT_EQ(rig.sent.size(), 1u);
    EXPECT_EQ(rig.sent[0].first, "unshare s1");
    test::click(rig.page->unshareDialog.cancelButton); // ignored while busy
    EXPECT_TRUE(rig.page->unshareDialog.isVisible());

    rig.sent[0].second(status(Code::Malformed));
    EXPECT_TRUE(rig.page->unshareDialog.isVisible());
    EXPECT_TRUE(rig.page->unshareDialog.noteText().endsWith("(Error 451)")) << rig.page->unshareDialog.noteText();
    // The card grows to make room for the error note.
    EXPECT_EQ(rig.page->unshareDialog.cardBounds().getHeight(), UnshareDialog::cardHeightWithNote);
    // A refusal changes nothing in the list, so it is not fetched again.
    EXPECT_TRUE(rig.mineRequests.empty());

    test::click(rig.page->unshareDialog.confirmButton);
    ASSERT_EQ(rig.sent.size(), 2u);
    rig.sent[1].second(status(Code::Ok));
    EXPECT_FALSE(rig.page->unshareDialog.isVisible());
    // The row is marked in the model at once, before the new list request is answered.
    EXPECT_EQ(rig.model.mine.rows[1].state, cs::ShareState::Unshared);
    EXPECT_EQ(rig.mineRequests.size(), 1u); // the list is asked again
}

TEST(MySharesPage, DeleteRefusedStaysOpenWith452AndCancelDropsIt)
{
    Rig rig;
    rig.open(Rig::twoShares());
    rig.page->askDelete("k1", false);
    ASSERT_TRUE(rig.page->deleteDialog.isVisible());
    test::click(rig.page->deleteDialog.confirmButton);
    ASSERT_EQ(rig.sent.size(), 1u);
    EXPECT_EQ(rig.sent[0].first, "delete k1");
    rig.sent[0].second(status(Code::NotFound, "something else"));
    EXPECT_TRUE(rig.page->deleteDialog.isVisible());
    EXPECT_TRUE(rig.page->deleteDialog.noteText().endsWith("(Error 452)"));
    // Even a status of NotFound leaves the row in place; a failed delete removes nothing locally.
    EXPECT_EQ(rig.model.mine.rows.size(), 2u);

    // Escape acts as cancel and must clear the prompt in the model as well as hide the dialog.
    test::pressKey(rig.page->deleteDialog, juce::KeyPress::escapeKey);
    EXPECT_FALSE(rig.page->deleteDialog.isVisible());
    EXPECT_FALSE(rig.model.deletePrompt);
}

TEST(MySharesPage, WithoutHooksTheListsAndRequestsEndUnavailableAtOnce)
{
    Rig rig;
    // The page was built earlier but reads this same hooks object, so the change takes effect on
    // the next pump().
    rig.hooks.myShares = nullptr;
    rig.model.refreshWanted = true;
    rig.page->pump();
    EXPECT_EQ(rig.model.mineState, logic::ListState::unavailable);
    EXPECT_EQ(rig.page->table.stateButtonLabel(), juce::String()); // nothing painted yet

    // No request can load the rows without the hook, so they are put in by hand to give askUnshare
    // a share to find.
    rig.model.mine = Rig::twoShares();
    rig.model.mineLoaded = true;
    rig.page->askUnshare("k1", false);
    // There is no callback to wait for, so the note appears within the click itself.
    test::click(rig.page->unshareDialog.confirmButton);
    EXPECT_EQ(rig.page->unshareDialog.noteText(),
              juce::String::fromUTF8("The Community isn’t available right now. Nothing was unshared."));
}

TEST(MySharesPage, GetAgainOnAGotRowStartsItsDownload)
{
    Rig rig;
    rig.open(Rig::twoShares());
    // Both come from open(), which wanted page 1 of GOT and of the liked list.
    ASSERT_EQ(rig.listRequests.size(), 2u);
    cs::AccountListPage got;
    got.total = 1;
    cs::AccountListRow row;
    row.id = "g1";
    row.name = "Borrowed Ride";
    row.version = 1;
    got.rows = {row};
    rig.listRequests[0](status(Code::Ok), got);
    // Calls the tab strip's handler directly, as choosing the second tab would.
    rig.page->tabs->onSelect(1);
    ASSERT_EQ(rig.model.tab, MyTab::got);
    EXPECT_EQ(rig.model.tabLabel(MyTab::got), "GOT · 1");

    const auto pill = rig.page->table.statusPillBounds(0);
    ASSERT_FALSE(pill.isEmpty());
    // The pill is painted by the table and is no control of its own, so the click goes to the
    // table at the pill's position.
    test::click(rig.page->table, pill.getCentre());
    EXPECT_EQ(rig.calls, std::vector<std::string>{"get g1"});
    EXPECT_EQ(rig.model.downloadOf("g1").state, logic::DownloadView::Queued);
    test::click(rig.page->table, pill.getCentre()); // a queued download is left alone
    EXPECT_EQ(rig.calls.size(), 1u);
}

TEST(MySharesPage, ScrollingNearTheEndOfGotAsksForTheNextPageOnce)
{
    Rig rig;
    rig.open(Rig::twoShares());
    cs::AccountListPage got;
    // A total of 100 with 40 per page leaves more to load after this full first page.
    got.total = 100;
    got.per_page = 40;
    for (int i = 0; i < 40; ++i) {
        cs::AccountListRow row;
        row.id = "g" + std::to_string(i);
        got.rows.push_back(row);
    }
    rig.listRequests[0](status(Code::Ok), got);
    // Drops the answered GOT callback and the open liked one, so the counts below cover page two
    // alone.
    rig.listRequests.clear();
    rig.page->tabs->onSelect(1);
    auto& view = rig.page->scrollView;
    // At 54 px a row, 40 rows make 2160 px, so an offset of 200 is still near the top.
    view.setViewPosition(0, 200);
    EXPECT_TRUE(rig.listRequests.empty()); // far from the end
    // The viewport limits the offset to its range, so passing the table's full height scrolls to
    // the end.
    view.setViewPosition(0, rig.page->table.getHeight());
    ASSERT_EQ(rig.listRequests.size(), 1u);
    view.setViewPosition(0, rig.page->table.getHeight() - 10);
    EXPECT_EQ(rig.listRequests.size(), 1u); // not while it loads

    // The second page has 10 rows with new ids, which adds up to 50. Being shorter than 40 it ends
    // the list, even though the total still says 100.
    got.rows.resize(10);
    for (int i = 0; i < 10; ++i)
        got.rows[static_cast<std::size_t>(i)].id = "h" + std::to_string(i);
    rig.listRequests[0](status(Code::Ok), got);
    EXPECT_EQ(rig.model.got.rows.size(), 50u);
    EXPECT_TRUE(rig.model.got.atEnd); // fewer than a page
    view.setViewPosition(0, rig.page->table.getHeight());
    EXPECT_EQ(rig.listRequests.size(), 1u);
}

TEST(MySharesPage, AHandleIsCheckedBeforeItIsSentAndATakenOneIsRefused)
{
    Rig rig;
    rig.open(Rig::twoShares());
    ASSERT_TRUE(rig.page->profileButton.isVisible());
    EXPECT_EQ(rig.page->profileButton.getButtonText(), "EDIT PROFILE");
    test::click(rig.page->profileButton);
    ASSERT_TRUE(rig.page->handleEditor.isVisible());

    // One character over the limit of 32. The check happens in the model before sending, so no
    // handle request is recorded. The true makes the editor report the change as typing would.
    rig.page->handleEditor.setText(juce::String::repeatedString("x", 33), true);
    test::click(rig.page->saveButton);
    EXPECT_TRUE(rig.handles.empty());
    EXPECT_EQ(rig.model.handleValidation, "Use at most 32 characters.");

    rig.page->handleEditor.setText("beatsmith", true);
    test::click(rig.page->saveButton);
    ASSERT_EQ(rig.handles.size(), 1u);
    EXPECT_EQ(rig.handles[0].first, "beatsmith");
    EXPECT_FALSE(rig.page->saveButton.isEnabled());
    // The error shown is the page's own wording, not the message in the status. The editor stays
    // open with its text, and the button works again, so the next click sends the same handle.
    rig.handles[0].second(status(Code::HandleTaken, "handle taken"), {});
    EXPECT_TRUE(rig.page->handleEditor.isVisible());
    EXPECT_EQ(rig.model.handleField.error, "Someone already uses that handle. Try another.");

    test::click(rig.page->saveButton);
    ASSERT_EQ(rig.handles.size(), 2u);
    rig.handles[1].second(status(Code::Ok), "beatsmith");
    EXPECT_FALSE(rig.page->handleEditor.isVisible());
    EXPECT_EQ(rig.model.mine.handle, "beatsmith");

    test::pressKey(*rig.page, juce::KeyPress::escapeKey); // not editing: back
}

TEST(MySharesPage, ARefusedShareShowsItsNoticeAndFixItOpensTheFix)
{
    Rig rig;
    auto answer = Rig::twoShares();
    // Only the second row is refused, so the notice and its button concern "s1".
    answer.rows[1].state = cs::ShareState::Refused;
    answer.rows[1].version = 0;
    answer.rows[1].refusal = cs::Refusal{.code = "store_samples", .count = 2};
    rig.open(answer);
    ASSERT_TRUE(rig.page->hasNotice());
    // The notice pushes the table down by 82 px, from 198 to 280.
    EXPECT_EQ(rig.page->tableFrame().getY(), 280);
    ASSERT_TRUE(rig.page->fixButton.isVisible());
    EXPECT_FALSE(rig.page->supportButton.isVisible());
    test::click(rig.page->fixButton);
    EXPECT_EQ(rig.calls, std::vector<std::string>{"fix s1 Crack Snare store_samples"});

    rig.page->tabs->onSelect(2); // the notice belongs to SHARED
    EXPECT_FALSE(rig.page->fixButton.isVisible());
    EXPECT_EQ(rig.page->tableFrame().getY(), 198);
}

TEST(MySharesPage, ContactSupportIsOfferedOnlyWithASupportAddress)
{
    // The same steps run with and without an address, and the expectations compare against
    // address.empty() so that one body covers both.
    for (const std::string address : {"", "help@example.com"}) {
        SCOPED_TRACE(address);
        Rig rig;
        struct Support final : SupportContact {
            std::string address;
            std::vector<std::string> links;
            std::string supportAddress() override { return address; }
            void openLink(const std::string& link) override { links.push_back(link); }
        } support;
        support.address = address;
        auto& links = support.links;
        rig.hooks.support = &support;
        auto answer = Rig::twoShares();
        answer.rows[1].state = cs::ShareState::Removed;
        answer.rows[1].removal = cs::Removal{.code = "copyright"};
        rig.open(answer);
        ASSERT_TRUE(rig.page->hasNotice());
        // The area of the second row, where the removed "s1" stands: rows are 54 px high and the
        // first starts at 0.
        const juce::Rectangle<int> takenDownRow{0, 54, rig.page->table.getWidth(), 54};
        EXPECT_EQ(rig.page->supportButton.isVisible(), !address.empty());
        EXPECT_EQ(rig.page->table.actionButtonBounds(takenDownRow).isEmpty(), address.empty());
        // Called directly because the button is hidden in the run without an address. In that run
        // no link may be opened.
        rig.page->contactSupport("s1");
        // Also keeps the loop below from passing without having looked at a single link when an
        // address is set.
        EXPECT_EQ(links.empty(), address.empty());
        for (const auto& link : links)
            EXPECT_TRUE(link.starts_with("mailto:help@example.com?subject=")) << link;
    }
}

} // namespace
} // namespace bt6::ui::community
