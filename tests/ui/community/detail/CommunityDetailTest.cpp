/*
 * Checks the detail page of one set: where its parts lie, what a click on them sends, and what the
 * model holds once the answer arrives. The fixture is its own catalog: like, rate and report
 * record the call and keep the callback, and a test then calls it with success or failure. Clicks
 * are aimed with a DetailGeometry of the page's size, so the tests follow the layout instead of
 * fixed pixels. Model changes made by the page are read back from the summary in rows and the full
 * entry in details.
 */
#include "ui/community/detail/CommunityDetail.h"
#include "ui/community/detail/DetailGeometry.h"

#include "support/MessageLoop.h"
#include "support/gui/Controls.h"
#include "support/gui/QuietCommunity.h"

#include <gtest/gtest.h>

namespace bt6::ui::community {
namespace {

using Code = cs::CommunityStatus::Code;
namespace gui = bt6::test;

constexpr int pageWidth = 1200, pageHeight = 800;

cs::ArticulationRow articulation(std::uint32_t index, std::uint32_t groups)
{
    cs::ArticulationRow row;
    row.index = index;
    row.name = "Hit " + std::to_string(index);
    row.dynamic_groups = groups;
    row.round_robins = 2;
    // Each URL holds the articulation's index and level, so an auditioned URL shows which row and
    // layer was chosen.
    for (const char* level : {"soft", "medium", "hard"})
        row.previews.push_back({index, level, "https://cdn.example/" + std::to_string(index) + "/" + level});
    return row;
}

/// A page over a model that holds one set with two articulations, signed in, and a catalog that records its calls.
struct DetailPage : testing::Test, gui::QuietCatalog {
    DetailPage()
    {
        // The same set goes into rows as a summary and into details in full. Both carry likes and
        // rating, so an answer has to reach both.
        cs::QubDetail detail;
        detail.id = "abc";
        detail.name = "Dry Snare";
        detail.drum = "snare";
        detail.handle = "maker";
        detail.likes = 7;
        detail.description = "Recorded in a small room.";
        detail.articulations = {articulation(1, 5), articulation(2, 100)};
        model.rows["abc"] = detail;
        model.details["abc"] = detail;
        // Signed in and with the set in the library, the page lets the user like and rate; tests
        // that need another state change it themselves.
        model.facts.setSignedIn(true);
        model.facts.setLocalIds({"abc"});
        model.openDetail("abc");

        hooks.catalog = this;
        page.onAudition = [this](const std::string& key) { auditioned.push_back(key); };
        page.onBack = [this] { ++backs; };
        page.setBounds(0, 0, pageWidth, pageHeight);
    }

    void like(std::string id, bool on, Answered<cs::LikeAnswer> done) override
    {
        likes.push_back({id, on});
        // The answer is held back until the test calls it, which makes the time between click and
        // answer observable.
        likeAnswer = std::move(done);
    }
    void rate(std::string, int stars, Answered<cs::RateAnswer> done) override
    {
        rated.push_back(stars);
        rateAnswer = std::move(done);
    }
    void report(std::string id, std::string reason, std::string note, StatusAnswered done) override
    {
        reports.push_back(id + "/" + reason + "/" + note);
        reportAnswer = std::move(done);
    }

    void clickAt(juce::Point<int> at) { gui::click(page, at); }

    // Built from the same size as the page's bounds. With another size the points taken from it
    // would miss their targets.
    DetailGeometry geometry{pageWidth, pageHeight};
    logic::CommunityModel model;
    CommunityHooks hooks;
    // Declared after model and hooks because it is constructed from both, and so destroyed before
    // them.
    CommunityDetail page{model, hooks};
    std::vector<std::pair<std::string, bool>> likes;
    std::vector<int> rated;
    std::vector<std::string> reports, auditioned;
    Answered<cs::LikeAnswer> likeAnswer;
    Answered<cs::RateAnswer> rateAnswer;
    StatusAnswered reportAnswer;
    int backs = 0;
};

TEST(DetailGeometry, ANarrowPageCollapsesTheLeftCardAndThenTheSidebar)
{
    struct Case {
        int width, leftCard, sidebar;
    };
    // Left card and sidebar together take 24 less than the page: 804 + 372 = 1176 of 1200. At 396
    // the left card has shrunk to 0 with the sidebar still at 372; below that the sidebar gives
    // way too, down to 0 on an empty page.
    for (const auto& c : {Case{1200, 804, 372}, Case{396, 0, 372}, Case{300, 0, 288}, Case{0, 0, 0}}) {
        const DetailGeometry geometry(c.width, 600);
        EXPECT_EQ(geometry.lc, c.leftCard) << c.width;
        EXPECT_EQ(geometry.sw, c.sidebar) << c.width;
        EXPECT_EQ(geometry.sx + geometry.sw, 6 + geometry.cw) << c.width;
    }
}

TEST(DetailGeometry, AClickOnTheVelocityBarMapsOverEveryGroup)
{
    const juce::Rectangle<int> bar(100, 0, 200, 40);
    // The expected groups follow 1 + (x - left) × groups / width, rounded down and held within the
    // range. For x 299 that is 1 + 199 × 100 / 200 = 100, and for x 150 with 4 groups it is 1 + 1
    // = 2.
    EXPECT_EQ(velocityAt(bar, 100, 100), 1);
    EXPECT_EQ(velocityAt(bar, 299, 100), 100);
    EXPECT_EQ(velocityAt(bar, 400, 100), 100);
    EXPECT_EQ(velocityAt(bar, 150, 4), 2);
    // A bar of no width must not divide by it and gives the first group.
    EXPECT_EQ(velocityAt({100, 0, 0, 40}, 100, 3), 1);
}

TEST_F(DetailPage, ALikeChangesNothingUntilItsAnswerAndThenBothEntries)
{
    clickAt(geometry.like("maker", 7).getCentre());
    ASSERT_EQ(likes.size(), 1u);
    EXPECT_EQ(likes[0], std::pair(std::string("abc"), true));
    // The count stays at 7 while the request is open; the number shown later is the one the store
    // returns.
    EXPECT_EQ(model.rows["abc"].likes, 7u);

    likeAnswer({}, cs::LikeAnswer{"abc", true, 8});
    EXPECT_EQ(model.rows["abc"].likes, 8u);
    EXPECT_EQ(model.details["abc"].likes, 8u);
    ASSERT_TRUE(model.rows["abc"].me.has_value());
    EXPECT_TRUE(model.rows["abc"].me->liked);

    // The like area depends on the handle and the count, so the new count of 8 is needed to hit
    // it. The set is now liked, so this click asks to take the like back.
    clickAt(geometry.like("maker", 8).getCentre());
    ASSERT_EQ(likes.size(), 2u);
    EXPECT_FALSE(likes[1].second);
}

TEST_F(DetailPage, AnOwnAnswerTakesLikeRateAndReportAway)
{
    clickAt(geometry.starBox(4).getCentre());
    ASSERT_EQ(rated, std::vector<int>{4});
    // The store's refusal is how the page learns here that the set is the user's own. The model
    // keeps that, and the later clicks send nothing.
    rateAnswer(cs::CommunityStatus::make(Code::OwnQub, 403), {});
    EXPECT_TRUE(model.isOwn("abc"));

    clickAt(geometry.like("maker", 7).getCentre());
    clickAt(geometry.starBox(2).getCentre());
    clickAt(geometry.reportLink().getCentre());
    EXPECT_TRUE(likes.empty());
    EXPECT_EQ(rated.size(), 1u);
    EXPECT_FALSE(page.isReportOpen());
}

TEST_F(DetailPage, SignedOutClicksOnLikeAndStarsSendNothing)
{
    model.facts.setSignedIn(false);
    clickAt(geometry.like("maker", 7).getCentre());
    clickAt(geometry.starBox(3).getCentre());
    EXPECT_TRUE(likes.empty());
    EXPECT_TRUE(rated.empty());
}

TEST_F(DetailPage, ARatingAnswerWritesTheRatingAndTheUsersStars)
{
    clickAt(geometry.starBox(5).getCentre());
    // The answer holds the user's 5 stars, then the new average 4.5 and the number of ratings, 2.
    rateAnswer({}, cs::RateAnswer{"abc", 5, 4.5, 2});
    EXPECT_DOUBLE_EQ(model.rows["abc"].rating.avg, 4.5);
    EXPECT_EQ(model.details["abc"].rating.count, 2u);
    EXPECT_EQ(model.rows["abc"].me->stars, 5u);
}

TEST_F(DetailPage, AReportKeepsTheDialogOpenOnFailureAndItsNoticeForThatSetOnly)
{
    clickAt(geometry.reportLink().getCentre());
    ASSERT_TRUE(page.isReportOpen());
    EXPECT_TRUE(page.reportDialog.isVisible());
    // Reason 2 is sent as "offensive"; the dialog keeps the position and hands over the id.
    page.reportDialog.reason = 2;
    page.reportDialog.note.setText("Rude name");
    gui::click(page.reportDialog.sendButton);
    ASSERT_EQ(reports, std::vector<std::string>{"abc/offensive/Rude name"});
    // Sending is blocked until the answer arrives, so one report cannot go out twice.
    EXPECT_FALSE(page.reportDialog.sendButton.isEnabled());

    // Being offline has its own text. Other failures, such as the malformed answer further down,
    // share a general one, and each failure enables the button again for another try.
    reportAnswer(cs::CommunityStatus::make(Code::Offline, 0));
    EXPECT_TRUE(page.isReportOpen());
    EXPECT_TRUE(page.reportDialog.sendButton.isEnabled());
    EXPECT_EQ(page.reportDialog.currentNotice(),
              juce::String::fromUTF8("You\xe2\x80\x99re offline. Try again when you\xe2\x80\x99re connected."));

    gui::click(page.reportDialog.sendButton);
    reportAnswer(cs::CommunityStatus::make(Code::Malformed, 500));
    EXPECT_EQ(page.reportDialog.currentNotice(), "The report could not be sent. Try again.");

    gui::click(page.reportDialog.sendButton);
    reportAnswer({});
    EXPECT_FALSE(page.isReportOpen());
    EXPECT_FALSE(page.reportDialog.isVisible());
    EXPECT_EQ(page.noticeFor("abc"), juce::String::fromUTF8(CommunityDetail::reportedNotice));

    // Another set shows its own report link, and the reported one can be reported again.
    EXPECT_TRUE(page.noticeFor("other").isEmpty());
    clickAt(geometry.reportLink().getCentre());
    // Opening the dialog again starts from the first reason with no note or notice, although the
    // last report left all of them changed.
    EXPECT_TRUE(page.isReportOpen());
    EXPECT_EQ(page.reportDialog.reason, 0);
    EXPECT_TRUE(page.reportDialog.note.isEmpty());
    EXPECT_TRUE(page.reportDialog.currentNotice().isEmpty());
}

TEST_F(DetailPage, EscapeClosesTheReportDialogBeforeItLeavesThePage)
{
    clickAt(geometry.reportLink().getCentre());
    // The key is pressed in the note field and must close just the dialog. The page goes back on
    // an Escape of its own.
    EXPECT_TRUE(gui::pressKey(page.reportDialog.note, juce::KeyPress::escapeKey));
    EXPECT_FALSE(page.isReportOpen());
    EXPECT_EQ(backs, 0);
    EXPECT_FALSE(gui::pressKey(page, juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier));
    EXPECT_TRUE(gui::pressKey(page, juce::KeyPress::escapeKey));
    EXPECT_EQ(backs, 1);
}

TEST_F(DetailPage, RowsChipsAndTheBarChooseWhatIsAuditioned)
{
    // Another row: its highest group plays.
    clickAt(geometry.playPill(1).getCentre());
    // The focus holds the row's position, counted from 0. The articulation at position 1 has index
    // 2, hence the 2 in the URL.
    EXPECT_EQ(model.detailFocus.articulation(), 1);
    ASSERT_EQ(auditioned.size(), 1u);
    EXPECT_EQ(auditioned.back(), "https://cdn.example/2/hard");

    // A chip of the selected row.
    clickAt(geometry.previewChip(1, 0).getCentre());
    EXPECT_EQ(auditioned.back(), "https://cdn.example/2/soft");

    // The bar of 100 groups: its middle is nearest the medium preview at group 51.
    const auto bar = geometry.velocityBar();
    clickAt({bar.getX() + bar.getWidth() / 2, bar.getCentreY()});
    EXPECT_EQ(auditioned.back(), "https://cdn.example/2/medium");
    // The play button repeats the layer last chosen on the bar, which makes four auditions for
    // four clicks.
    clickAt(geometry.playButton().getCentre());
    EXPECT_EQ(auditioned.back(), "https://cdn.example/2/medium");
    EXPECT_EQ(auditioned.size(), 4u);
}

TEST_F(DetailPage, WithoutARowOnlyTheRetryBoxAnswers)
{
    model.openDetail("gone");
    // The model has no summary for this id and its detail fails, so the page has nothing to like.
    model.onDetail("gone", cs::CommunityStatus::make(Code::Malformed, 200), {});
    ASSERT_EQ(model.detailFocus.state(), logic::LoadState::Failed);
    model.listState = logic::LoadState::Offline;
    clickAt(geometry.like("maker", 7).getCentre());
    EXPECT_TRUE(likes.empty());
    clickAt(geometry.retryBox().getCentre());
    // One retry click clears the failed detail and the offline list together, back to Idle.
    EXPECT_EQ(model.detailFocus.state(), logic::LoadState::Idle);
    EXPECT_EQ(model.listState, logic::LoadState::Idle);
}

TEST_F(DetailPage, PaintsEveryStateAtAnySize)
{
    const auto paintAt = [this](int w, int h) {
        page.setSize(w, h);
        // A JUCE image needs at least one pixel each way, so a page of size 0 is painted into a 1
        // × 1 image.
        juce::Image image(juce::Image::ARGB, std::max(w, 1), std::max(h, 1), true);
        juce::Graphics g(image);
        page.paintEntireComponent(g, false);
        return image;
    };
    const auto withDetail = paintAt(pageWidth, pageHeight);
    // The summary stays in rows, so the page still has a set to show, without its articulations.
    model.details.clear();
    const auto withoutDetail = paintAt(pageWidth, pageHeight);
    // The articulation rows show only with the detail.
    const int rowY = DetailGeometry::firstRowY + 20;
    EXPECT_NE(withDetail.getPixelAt(30, rowY), withoutDetail.getPixelAt(30, rowY));
    // These paints have no expected picture; they run the drawing code at sizes where the cards
    // collapse or vanish.
    for (const auto& [w, h] : {std::pair{0, 0}, {300, 120}, {396, 900}})
        paintAt(w, h);
}

} // namespace
} // namespace bt6::ui::community
