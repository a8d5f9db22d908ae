/*
 * Checks how a scene of dots is ranked, coloured and painted, and where the card for a hovered dot
 * goes. rankFractions turns percentages or distances into a fraction from 0 to 1, with -1 for
 * unranked dots. dotColour makes a colour of that fraction, and paintDots draws the scene with it.
 * The card is laid out separately, from an entry, a point and the size of the pane.
 */
#include "ui/library/map/MapDotScene.h"
#include "ui/library/map/HoverCard.h"
#include "ui/widgets/sets/QubEntry.h"

#include <gmock/gmock.h>

namespace bt6::ui::library {
namespace {

using testing::ElementsAre;

// At 1000 by 520 a map unit is one pixel, so a dot at 500, 260 is painted at that pixel.
MapDotScene sceneOf(std::vector<MapDotScene::Dot> dots, bool groupColours = false)
{
    MapDotScene scene;
    scene.width = 1000;
    scene.height = 520;
    scene.takePalette(1, groupColours);
    scene.dots = std::move(dots);
    return scene;
}

// The fraction is the place in the order, not the percentage: of 10, 40 and 90 the middle one gets
// 0.5. A single ranked dot gets 1.
TEST(MapDotScene, RanksBySimilarityOrElseByNearnessToTheFocus)
{
    // Percentages rank where there are any; negative ones and unclassified dots stay unranked.
    EXPECT_THAT(
        rankFractions(sceneOf({{0, 0, 1, 40}, {0, 0, 1, -1}, {0, 0, 1, 90}, {0, 0, 1, 10}, {0, 0, 1, 70, true}})),
        ElementsAre(0.5, -1.0, 1.0, 0.0, -1.0));
    EXPECT_THAT(rankFractions(sceneOf({{0, 0, 1, 5}, {0, 0, 1, 3}})), ElementsAre(1.0, 0.0));
    EXPECT_THAT(rankFractions(sceneOf({{0, 0, 1, 5}})), ElementsAre(1.0));

    // No percentages: the dot nearest to the focus is the most similar.
    auto byDistance = sceneOf({{100, 260, 1, -1}, {480, 260, 1, -1}, {850, 260, 1, -1}});
    EXPECT_THAT(rankFractions(byDistance), ElementsAre(0.0, 1.0, 0.5));
    // The distances are now 850, 470 and 100, so the last dot leads. From the focus at 500 they
    // were 400, 20 and 350.
    byDistance.focusX = 950;
    EXPECT_THAT(rankFractions(byDistance), ElementsAre(0.0, 0.5, 1.0));

    // Only unclassified dots: nothing is ranked.
    EXPECT_THAT(rankFractions(sceneOf({{0, 0, 1, 50, true}, {9, 9, 1, 60, true}})), ElementsAre(-1.0, -1.0));
}

// In group mode the rank also sets the opacity, from 115 for the lowest to 255 for the highest.
// Unclassified dots take the muted colour at 140 whatever their rank.
TEST(MapDotScene, DotColoursFollowModeRankAndKind)
{
    const auto heat = sceneOf({{500, 260, 1, 80}});
    EXPECT_EQ(dotColour(heat, heat.dots[0], 1.0), heatColour(1.0));
    EXPECT_EQ(dotColour(heat, heat.dots[0], 0.25), heatColour(0.25));
    EXPECT_EQ(dotColour(heat, heat.dots[0], -1.0), heat.laneAccent);

    const auto groups = sceneOf({{500, 260, 3, 80}}, true);
    const auto strong = dotColour(groups, groups.dots[0], 1.0);
    EXPECT_EQ(strong.getAlpha(), 255);
    EXPECT_EQ(dotColour(groups, groups.dots[0], 0.0).getAlpha(), 115);
    EXPECT_EQ(strong.withAlpha(static_cast<juce::uint8>(0)),
              ensureContrast(groupRampColour(2, 1.0), groups.background, 2.0).withAlpha(static_cast<juce::uint8>(0)));

    const MapDotScene::Dot unclassified{0, 0, 3, 50, true};
    EXPECT_EQ(dotColour(groups, unclassified, 0.7), groups.muted.withAlpha(static_cast<juce::uint8>(140)));
}

TEST(MapDotScene, PaintsTheDotAtItsPlaceWithARingOfBackground)
{
    auto scene = sceneOf({{500, 260, 1, 80}});
    scene.communityDots.push_back({100, 100, 1});
    juce::Image image(juce::Image::ARGB, 1000, 520, true);
    {
        // The inner scope destroys the Graphics before pixels are read, as some image types finish
        // drawing only then.
        juce::Graphics g(image);
        paintDots(g, scene);
    }
    EXPECT_EQ(image.getPixelAt(500, 260), heatColour(1.0));
    EXPECT_EQ(image.getPixelAt(503, 260), heatColour(1.0));
    EXPECT_LT(image.getPixelAt(506, 260).getRed(), 200); // the dark outline at the dot's rim
    EXPECT_EQ(image.getPixelAt(520, 260).getAlpha(), 0);
    // A community dot is a hollow ring.
    EXPECT_EQ(image.getPixelAt(100, 100).getAlpha(), 0);
    EXPECT_NE(image.getPixelAt(107, 100).getAlpha(), 0);
}

// The card goes 14 px right of the point and 34 above it, then is pushed back inside: from y 2 it
// would start at -32 and lands at 4. In a pane 6 px wide the margins leave less than nothing, and
// the width stops at 1.
TEST(HoverCard, CommunityTextsAndPlacement)
{
    QubEntry nameless;
    nameless.communityFlag = true;
    const auto waiting = layoutHoverCard(nameless, 1, true, {100, 100}, 600, 300);
    EXPECT_EQ(waiting.name, "Community QUB");
    EXPECT_EQ(waiting.detail, "Details on the way");
    EXPECT_EQ(waiting.card.getPosition(), juce::Point(114.0f, 66.0f));
    EXPECT_EQ(waiting.nameArea.getX(), 146);
    EXPECT_EQ(waiting.detailArea.getX(), waiting.nameArea.getRight() + 6);

    QubEntry authored;
    authored.name = "Dry Snare";
    authored.communityText = "Ana";
    EXPECT_EQ(layoutHoverCard(authored, 1, true, {0, 0}, 600, 300).detail, "by Ana");
    EXPECT_EQ(layoutHoverCard(authored, 1, false, {0, 0}, 600, 300).detail, "");

    // Pushed back inside, 4 px from the edges.
    const auto corner = layoutHoverCard(authored, 1, false, {598, 2}, 600, 300);
    EXPECT_FLOAT_EQ(corner.card.getRight(), 596.0f);
    EXPECT_FLOAT_EQ(corner.card.getY(), 4.0f);
    EXPECT_FLOAT_EQ(layoutHoverCard(authored, 1, false, {0, 0}, 6, 300).card.getWidth(), 1.0f);
}

TEST(HoverCard, ANarrowPaneCutsTheName)
{
    QubEntry entry;
    entry.name = "A rather long name for a snare sample set";
    EXPECT_FALSE(layoutHoverCard(entry, 1, false, {10, 100}, 900, 300).nameIsCut());
    const auto narrow = layoutHoverCard(entry, 1, false, {10, 100}, 120, 300);
    EXPECT_TRUE(narrow.nameIsCut());
    // The card gets the pane's 120 px less 4 on each side, and 42 of these 112 are not for the
    // name.
    EXPECT_EQ(narrow.nameArea.getWidth(), 112 - 42);
}

} // namespace
} // namespace bt6::ui::library
