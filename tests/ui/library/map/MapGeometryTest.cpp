#include "ui/library/map/MapGeometry.h"
#include "ui/library/map/DrumIcons.h"

#include <gtest/gtest.h>

namespace bt6::ui::library {
namespace {

TEST(MapGeometry, ViewMapsMapSpaceOntoThePaneAndBack)
{
    const MapView whole{1000, 520};
    EXPECT_DOUBLE_EQ(whole.scale(), 1.0);
    EXPECT_EQ(whole.toPane(500, 260), juce::Point(500.0, 260.0));

    // A tall pane is limited by its width.
    const MapView zoomed{500, 900, 2.0, 100.0, 50.0};
    EXPECT_DOUBLE_EQ(zoomed.scale(), 1.0);
    const auto pane = zoomed.toPane(110.0, 40.0);
    EXPECT_EQ(pane, juce::Point(260.0, 440.0));
    const auto back = zoomed.toMap(pane.x, pane.y);
    EXPECT_DOUBLE_EQ(back.x, 110.0);
    EXPECT_DOUBLE_EQ(back.y, 40.0);
}

TEST(MapGeometry, FitLeavesRoomForTheDotsAndFallsBackOnDegenerateBoxes)
{
    // The selection ring's reach and a pixel on each side: 34 px for large dots, 28 for compact ones.
    EXPECT_DOUBLE_EQ(fitZoomFor({0, 0, 483, 100}, 1000, 520, false), 2.0);
    EXPECT_DOUBLE_EQ(fitZoomFor({0, 0, 486, 100}, 1000, 520, true), 2.0);
    EXPECT_DOUBLE_EQ(fitZoomFor({0, 0, 966, 48.6}, 1000, 520, false), 1.0);
    EXPECT_DOUBLE_EQ(fitZoomFor({0, 0, 48.3, 97.2}, 1000, 520, false), 5.0);
    // A line fits by its one extent, a point takes the closest zoom.
    EXPECT_DOUBLE_EQ(fitZoomFor({0, 0, 96.6, 0}, 1000, 520, false), 10.0);
    EXPECT_DOUBLE_EQ(fitZoomFor({3, 4, 0, 0}, 1000, 520, false), 8.0);
}

TEST(MapGeometry, WheelZoomStaysBetweenTheFitAndEightUnlessAlreadyCloser)
{
    EXPECT_NEAR(wheelZoom(1.0, 2.0 / 3.0, 1.0), 2.0, 1e-12);
    EXPECT_DOUBLE_EQ(wheelZoom(1.0, -2.0, 0.6), 0.6);
    EXPECT_DOUBLE_EQ(wheelZoom(6.0, 2.0, 1.0), 8.0);
    EXPECT_DOUBLE_EQ(wheelZoom(12.0, 1.0, 1.0), 12.0);
    EXPECT_NEAR(wheelZoom(12.0, -2.0 / 3.0, 1.0), 6.0, 1e-12);
}

TEST(MapGeometry, CommunityToggleSitsLeftOfTheFirstButtonThatIsThere)
{
    struct Case {
        MapButtonsPresent present;
        int communityX;
    };
    for (const auto& [present, x] : {Case{{true, true, true, true}, 874 - 40}, Case{{true, true, false, true}, 874},
                                     Case{{true, false, false, true}, 914}, Case{{false, false, false, true}, 954}}) {
        const auto layout = layoutMapButtons(1000, present);
        EXPECT_EQ(layout.community, juce::Rectangle<int>(x, 12, 34, 34));
    }
    const auto full = layoutMapButtons(1000, {true, true, true, false});
    EXPECT_EQ(full.speaker.getX(), 954);
    EXPECT_EQ(full.stop.getX(), 914);
    EXPECT_EQ(full.heatmap.getX(), 874);
    EXPECT_TRUE(full.community.isEmpty());
}

TEST(MapGeometry, RecordedLabelStaysInsideThePane)
{
    // Outside: the corner.
    EXPECT_EQ(recordedLabelBox({-5.0f, 100.0f}, 400, 300, 60), juce::Rectangle<float>(9, 9, 78, 18));
    // Room on the right.
    EXPECT_EQ(recordedLabelBox({100.0f, 100.0f}, 400, 300, 60), juce::Rectangle<float>(116, 91, 78, 18));
    // Room on both sides keeps it on the right.
    EXPECT_EQ(recordedLabelBox({200.0f, 100.0f}, 400, 300, 60).getX(), 216.0f);
    // Near the right edge it moves to the left of the point; near the top it is pushed down.
    EXPECT_EQ(recordedLabelBox({380.0f, 2.0f}, 400, 300, 60), juce::Rectangle<float>(286, 9, 78, 18));
    // Too small a pane for the box: both at 9.
    EXPECT_EQ(recordedLabelBox({10.0f, 10.0f}, 50, 20, 60).getPosition(), juce::Point(9.0f, 9.0f));

    // Under the buttons it moves below them, when the pane has the room; clear of them it stays.
    const juce::Rectangle<float> buttons(274, 12, 114, 34);
    EXPECT_EQ(recordedLabelBox({250.0f, 40.0f}, 400, 300, 60, buttons), juce::Rectangle<float>(266, 50, 78, 18));
    EXPECT_EQ(recordedLabelBox({-5.0f, 100.0f}, 400, 300, 60, buttons), juce::Rectangle<float>(9, 9, 78, 18));
    EXPECT_EQ(recordedLabelBox({250.0f, 40.0f}, 400, 60, 60, buttons).getY(), 31.0f);
}

TEST(MapGeometry, LegendNeedsItsWidthAndMovesToTheCornerWhenCompact)
{
    // Gaps of 9, 6, 12, 6 and 9 and two dots of 14 px beside the texts.
    const auto box = legendBox(400, 300, false, 60, 50);
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(*box, juce::Rectangle<float>(14, 248, 180, 18));
    EXPECT_EQ(legendBox(400, 300, true, 60, 50)->getPosition(), juce::Point(8.0f, 274.0f));
    EXPECT_TRUE(legendBox(202, 300, false, 60, 50).has_value());
    EXPECT_FALSE(legendBox(201, 300, false, 60, 50).has_value());
}

TEST(DrumIcons, FillTheLargestCentredSquareWithAScaledStroke)
{
    EXPECT_FLOAT_EQ(placeDrumIcon({0, 0, 18, 18}).thickness, 1.2f);
    EXPECT_FLOAT_EQ(placeDrumIcon({0, 0, 10, 10}).thickness, 1.0f);
    const auto wide = placeDrumIcon({2, 3, 30, 18});
    EXPECT_FLOAT_EQ(wide.side, 18.0f);
    EXPECT_EQ(wide.origin, juce::Point(8.0f, 3.0f));
    EXPECT_EQ(placeDrumIcon({0, 0, 10, 0}).side, 0.0f);

    for (int icon = 0; icon < 6; ++icon) {
        const auto bounds = drumIconPath(icon).getBounds();
        EXPECT_FALSE(bounds.isEmpty()) << icon;
        EXPECT_TRUE(juce::Rectangle<float>(0, 0, 24, 24).contains(bounds)) << icon;
    }
    EXPECT_TRUE(drumIconPath(6).isEmpty());
    EXPECT_TRUE(drumIconPath(-1).isEmpty());

    juce::Image image(juce::Image::ARGB, 20, 20, true);
    juce::Graphics g(image);
    drawDrumIcon(g, {0, 0, 20, 0}, 0, juce::Colours::white);
    drawDrumIcon(g, {0, 0, 20, 20}, 9, juce::Colours::white);
    int painted = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            painted += image.getPixelAt(x, y).getAlpha() != 0 ? 1 : 0;
    EXPECT_EQ(painted, 0);
    drawDrumIcon(g, {0, 0, 20, 20}, 0, juce::Colours::white);
    EXPECT_NE(image.getPixelAt(10, 2).getAlpha(), 0); // the kick's rim
}

TEST(DrumIcons, LanesPickTheirIcons)
{
    using enum DrumIcon;
    const DrumIcon expected[] = {Kick, Snare, HiHat, Tom, Cymbal, Cymbal};
    for (int lane = 0; lane < 6; ++lane) {
        EXPECT_EQ(drumIconForLane(lane, false), expected[lane]) << lane;
        EXPECT_EQ(drumIconForLane(lane, true), Generic) << lane;
    }
    EXPECT_EQ(drumIconForLane(6, false), Generic);
    EXPECT_EQ(drumIconForLane(-1, false), Generic);
}

} // namespace
} // namespace bt6::ui::library
