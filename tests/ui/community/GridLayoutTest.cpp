/*
 * Checks where the community grid places its cards and sections, what a press at a point hits, and
 * what the card painters leave on an image. Tests build a CommunityModel, answer its trending
 * request through withTrending, then set further state directly on the model before calling
 * layoutGrid. The layout is a snapshot of the model at that moment, so a changed model needs a new
 * layoutGrid call. Hit testing takes both the layout and the current model, and the last test lets
 * the two drift apart on purpose. Expected positions are written as sums of margins, card sizes
 * and gaps.
 */
#include "ui/community/GridLayout.h"
#include "ui/community/GridPainter.h"
#include "ui/widgets/theme/Theme.h"

#include <gtest/gtest.h>

namespace bt6::ui::community {
namespace {

using logic::CommunityModel;
using logic::LoadState;

// The preview link ends in the id, so row "t0" has a link of its own. Painting and hit tests use
// that link to name the card being played or pressed.
logic::QubSummary row(const std::string& id)
{
    logic::QubSummary r;
    r.id = id;
    r.name = "Set " + id;
    r.drum = "snare";
    r.handle = "maker";
    r.wave = std::vector<std::uint8_t>(64, 120);
    r.preview = core::store::community::Preview{0, "hard", "https://cdn.example/" + id};
    return r;
}

/// The home view with its trending rail answered by `count` sets, "t0" onwards.
CommunityModel withTrending(int count)
{
    namespace cs = core::store::community;
    CommunityModel model;
    // A new model already wants its trending rail. The answer must carry the token of this fetch,
    // so the list is kept until onTrendingPage is called.
    const auto fetches = model.pendingFetches();
    EXPECT_EQ(fetches.at(0).kind, CommunityModel::FetchKind::TrendingRail);
    cs::CatalogPage page;
    for (int i = 0; i < count; ++i) {
        cs::CatalogItem item;
        item.kind = cs::CatalogItem::Kind::Qub;
        item.qub = row("t" + std::to_string(i));
        page.items.push_back(std::move(item));
    }
    model.onTrendingPage(fetches.at(0).token, {}, page);
    EXPECT_EQ(model.rails().trendingIds().size(), static_cast<std::size_t>(count));
    return model;
}

TEST(GridLayout, CardsStayFourColumnsOfAtLeast120)
{
    auto model = withTrending(6);
    // Leaves the home view for the full list. The list state and ids are then filled in by hand,
    // in place of an answered list request.
    model.showAllTrending();
    model.listState = LoadState::Loaded;
    model.shownIds = model.rails().trendingIds();
    // Four columns in 500 px would be (500 - 2 * 18 - 3 * 14) / 4 = 105 px wide, so the 120 px
    // minimum applies. Cards then step by 134 px, the fourth ends at 540, beyond the given width,
    // and the fifth still wraps to the next row, 252 + 14 px lower.
    auto narrow = layoutGrid(model, 500);
    ASSERT_EQ(narrow.cards.size(), 6u);
    EXPECT_EQ(narrow.cards[3].bounds, juce::Rectangle<int>(18 + 3 * 134, 16, 120, 252));
    EXPECT_EQ(narrow.cards[4].bounds.getY(), 16 + 266);

    // Here the columns share the room: (1102 - 36 - 42) / 4 = 256 px.
    const auto wide = layoutGrid(model, 1102);
    EXPECT_EQ(wide.cards[1].bounds.getX(), 18 + 256 + 14);
    EXPECT_EQ(wide.cards[1].bounds.getWidth(), 256);
    EXPECT_EQ(wide.contentHeight(), 16 + 266 + 252 + 16);
    EXPECT_EQ(wide.cardAt({18 + 256 + 20, 30}), 1);
    // x 279 lies in the gap between the first card, ending at 274, and the second, starting at
    // 288.
    EXPECT_EQ(wide.cardAt({18 + 256 + 5, 30}), -1);
}

TEST(GridLayout, TheHomeViewStacksMatchesAboveTrending)
{
    auto plain = withTrending(6);
    const auto home = layoutGrid(plain, 1102);
    ASSERT_EQ(home.sections.size(), 1u);
    EXPECT_EQ(home.sections[0].titleBox.getY(), 16);
    // A divider position of -1 means that the section has none, as nothing stands above it.
    EXPECT_EQ(home.sections[0].dividerY, -1);
    // Six sets are trending, but the home view shows one row of four.
    ASSERT_EQ(home.cards.size(), 4u);
    EXPECT_EQ(home.cards[0].bounds.getY(), 44);

    auto recorded = withTrending(6);
    logic::RecordedDrum hat;
    hat.kind = 2;
    recorded.recordedDrum = hat;
    recorded.matchSetState = LoadState::Loaded;
    // With matches loaded but none ranked, a note takes the place of the cards. The trending
    // section then starts with a divider at 100, its title 17 px lower and its cards another 28 px
    // down, at 145.
    const auto noMatches = layoutGrid(recorded, 1102);
    ASSERT_EQ(noMatches.sections.size(), 2u);
    EXPECT_EQ(noMatches.sections[0].title, "MATCHES YOUR RECORDED HI-HAT");
    EXPECT_EQ(noMatches.sections[0].note, "No hi-hat QUBs to match yet.");
    EXPECT_EQ(noMatches.sections[0].noteBox.getY(), 44);
    EXPECT_EQ(noMatches.sections[1].dividerY, 100);
    EXPECT_EQ(noMatches.sections[1].titleBox.getY(), 117);
    EXPECT_EQ(noMatches.cards.front().bounds.getY(), 145);

    // Two ranked cards come first, in ranking order, followed by the four trending ones. The match
    // row ends at 44 + 252 = 296, the divider follows 16 px later at 312, and trending cards start
    // at 357.
    recorded.ranked = {{"t5", 91}, {"t4", 80}};
    const auto matched = layoutGrid(recorded, 1102);
    ASSERT_EQ(matched.cards.size(), 6u);
    EXPECT_EQ(matched.cards[0].id, "t5");
    EXPECT_EQ(matched.cards[0].matchPercent, -1); // the percent comes from the ranking's map
    EXPECT_EQ(matched.cards[2].bounds.getY(), 312 + 17 + 28);
}

TEST(GridLayout, OnlyBestMatchShowsMatchPillsAndOnlyForRankedRows)
{
    auto model = withTrending(3);
    logic::RecordedDrum snare;
    snare.kind = 1;
    model.setRecordedDrum(snare);
    ASSERT_TRUE(model.setSort(logic::sortKey::bestMatch));
    // List state and ids are set again after each setSort call, so the layout sees a loaded list
    // under either sort.
    model.listState = LoadState::Loaded;
    model.shownIds = {"t0", "t1"};
    model.matchPercent = {{"t0", 87}};
    const auto best = layoutGrid(model, 1102);
    ASSERT_EQ(best.cards.size(), 2u);
    EXPECT_EQ(best.cards[0].matchPercent, 87);
    // "t1" is shown but has no entry in the percent map, which yields -1, not 0.
    EXPECT_EQ(best.cards[1].matchPercent, -1);

    model.setSort(logic::sortKey::newest);
    model.listState = LoadState::Loaded;
    model.shownIds = {"t0", "t1"};
    EXPECT_EQ(layoutGrid(model, 1102).cards[0].matchPercent, -1);
}

TEST(GridLayout, TheGetButtonWidensForItsIcon)
{
    const juce::Rectangle<int> card{18, 16, 256, 252};
    const auto get = actionPillBounds(card, "GET", 0);
    const auto inLibrary = actionPillBounds(card, "GET", 4);
    // The pill ends 12 px inside the card's bottom and right edges: 256 of 268 and 262 of 274. It
    // is anchored on the right, so extra width grows to the left.
    EXPECT_FLOAT_EQ(get.getBottom(), 16 + 252 - 40 + 28);
    EXPECT_FLOAT_EQ(get.getRight(), 18 + 256 - 12);
    EXPECT_NEAR(inLibrary.getWidth() - get.getWidth(), 15.4f, 1.0f);
}

TEST(GridPainter, ACardWithoutARowDrawsNothingAndOneWithARowFillsItsBody)
{
    auto model = withTrending(1);
    juce::Image image(juce::Image::ARGB, 300, 280, true);
    juce::Graphics g(image);
    // No row has this id, so the card's inside stays transparent although its bounds are valid.
    paintCard(g, model, {{10, 10, 256, 252}, "missing", -1}, false, {});
    EXPECT_EQ(image.getPixelAt(100, 150).getAlpha(), 0);

    // The last argument is the link now playing. It equals the preview link of "t0", which is what
    // marks this card as the playing one.
    paintCard(g, model, {{10, 10, 256, 252}, "t0", 87}, false, "https://cdn.example/t0");
    EXPECT_EQ(image.getPixelAt(138, 210), themeColour(ThemeColour::raised));
    // The playing card wears the accent on its outline.
    EXPECT_EQ(image.getPixelAt(138, 10), themeColour(ThemeColour::accent));
}

TEST(GridPainter, TheShareCardOffersItsButtonOnlyWhenSharingIs)
{
    CommunityModel model;
    juce::Image image(juce::Image::ARGB, 600, 400, true);
    juce::Graphics g(image);
    // The returned box is the button's area, and an empty one tells the caller there is nothing to
    // press.
    EXPECT_TRUE(paintShareCard(g, model, {0, 0, 600, 400}, false).isEmpty());
    const auto box = paintShareCard(g, model, {0, 0, 600, 400}, true);
    EXPECT_EQ(box.getY(), 207);
    EXPECT_EQ(box.getHeight(), 30);
    EXPECT_EQ(box.getCentreX(), 300);
}

} // namespace
} // namespace bt6::ui::community

namespace bt6::ui::community {
namespace {

TEST(GridLayout, APressFindsRetryShareSeeAllAndTheCardsParts)
{
    auto model = withTrending(2);
    logic::RecordedDrum kick;
    // A recorded drum brings in the matches section. It has no ranked cards here, so cards[0] is
    // the trending "t0".
    model.recordedDrum = kick;
    const auto layout = layoutGrid(model, 1102);
    ASSERT_EQ(layout.sections.size(), 2u);
    const auto& card = layout.cards[0].bounds;
    using Kind = GridHit::Kind;
    struct Case {
        juce::Point<int> at;
        juce::Rectangle<int> retry, share;
        Kind want;
    };
    // Covers the whole layout, so a press meant for a card also falls inside the retry or share
    // box. The first two cases show that those boxes win over the card beneath; the same point
    // without them is an audition.
    const juce::Rectangle<int> over{0, 0, 1102, 900};
    const Case cases[] = {
        {{card.getX() + 20, card.getY() + 70}, over, {}, Kind::Retry},
        {{card.getX() + 20, card.getY() + 70}, {}, over, Kind::Share},
        {layout.sections[0].seeAllBox.getCentre(), {}, {}, Kind::SeeAllMatches},
        {layout.sections[1].seeAllBox.getCentre(), {}, {}, Kind::SeeAllTrending},
        {{card.getX() + 20, card.getY() + 70}, {}, {}, Kind::Audition},
        {{card.getRight() - 20, card.getBottom() - 25}, {}, {}, Kind::Get},
        {{card.getX() + 100, card.getY() + 150}, {}, {}, Kind::Open},
        {{card.getRight() + 7, card.getY() + 150}, {}, {}, Kind::Nothing},
    };
    for (const auto& c : cases)
        EXPECT_EQ(gridHitAt(layout, model, c.at, c.retry, c.share).kind, c.want) << c.at.toString();
    EXPECT_EQ(gridHitAt(layout, model, {card.getX() + 20, card.getY() + 70}, {}, {}).key, "https://cdn.example/t0");

    // The layout still has the box of the matches section, but the model no longer has a drum to
    // match, so the press finds nothing. The same holds for a card whose row is gone.
    model.recordedDrum.reset();
    EXPECT_EQ(gridHitAt(layout, model, layout.sections[0].seeAllBox.getCentre(), {}, {}).kind, Kind::Nothing);
    model.rows.clear();
    EXPECT_EQ(gridHitAt(layout, model, {card.getX() + 100, card.getY() + 150}, {}, {}).kind, Kind::Nothing);
}

} // namespace
} // namespace bt6::ui::community
