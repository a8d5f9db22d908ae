/*
 * Checks the colours of the map: the ramps for groups and heat, the contrast ratio and the
 * functions built on it. ensureContrast moves a colour until it reaches a ratio to the background,
 * and contrastPair looks for the least mix of muted and full colour that stands out. The fills of
 * the group chips have to reach the same ratio of 2 against the plot.
 */
#include "ui/library/map/MapColours.h"
#include "ui/widgets/theme/Theme.h"

#include <gtest/gtest.h>

#include <cmath>

namespace bt6::ui::library {
namespace {

juce::Colour rgb(int r, int g, int b, int a = 255)
{
    return juce::Colour::fromRGBA(static_cast<juce::uint8>(r), static_cast<juce::uint8>(g), static_cast<juce::uint8>(b),
                                  static_cast<juce::uint8>(a));
}

TEST(MapColours, RampsInterpolateBetweenTheirStopsAndClampOutside)
{
    // The cymbal ramp between its first two stops, (138, 92, 224) and (59, 127, 224), rounded half away.
    EXPECT_EQ(groupRampColour(3, 0.125), rgb(99, 110, 224, 0));
    // Groups outside 0 to 3 take the nearest one, and so do positions outside 0 to 1. The ramp
    // colours have alpha 0, so a caller has to set its own before drawing.
    EXPECT_EQ(groupRampColour(7, 0.125), groupRampColour(3, 0.125));
    EXPECT_EQ(groupRampColour(-2, 0.0), rgb(194, 55, 158, 0));
    EXPECT_EQ(groupRampColour(1, 2.0), rgb(255, 138, 28, 0));
    EXPECT_EQ(groupRampColour(2, 0.5), rgb(198, 226, 58, 0));

    EXPECT_EQ(heatColour(-1.0), heatColour(0.0));
    EXPECT_EQ(heatColour(0.0), rgb(110, 90, 184, 115));
    EXPECT_EQ(heatColour(1.0), rgb(245, 176, 66, 255));
}

TEST(MapColours, ContrastFollowsTheWcagDefinition)
{
    EXPECT_NEAR(contrastRatio(juce::Colours::white, juce::Colours::black), 21.0, 1e-9);
    EXPECT_NEAR(contrastRatio(0.0, 0.0), 1.0, 1e-12);
    // sRGB 119 is linear 0.1845, so its luminance is just above 0.18.
    EXPECT_NEAR(contrastRatio(rgb(119, 119, 119), juce::Colours::white), 1.05 / (0.18447 + 0.05), 1e-3);
}

TEST(MapColours, EnsureContrastPullsAwayFromTheBackground)
{
    // The two greys lie on either side of luminance 0.18, with 119 at about 0.184 and 117 at about
    // 0.178, so they are pulled in opposite directions.
    const auto dark = rgb(20, 20, 24), grey = rgb(119, 119, 119), lighterGrey = rgb(117, 117, 117);

    // Already standing out: unchanged, made opaque.
    EXPECT_EQ(ensureContrast(rgb(250, 250, 250, 10), dark, 2.0), rgb(250, 250, 250));

    const auto onDark = ensureContrast(rgb(40, 40, 60), dark, 2.0);
    EXPECT_GE(contrastRatio(onDark, dark), 2.0);
    EXPECT_GT(onDark.getRed(), 40);

    // A background above 0.18 pulls towards black, one at or below towards white.
    EXPECT_LT(ensureContrast(grey, grey, 1.5).getRed(), 119);
    EXPECT_GT(ensureContrast(lighterGrey, lighterGrey, 1.5).getRed(), 117);

    // Out of reach: the pull's end.
    EXPECT_EQ(ensureContrast(grey, grey, 30.0), juce::Colours::black);
}

// minMix is 1 when even the full colour fails and 0 when the muted one already passes. With the
// last argument true the muted colour is 0.65 of the colour itself, 120 to 78 and 60 to 39, and
// the second argument has no effect.
TEST(MapColours, ContrastPairFindsTheLeastMixThatStandsOut)
{
    const auto dark = rgb(20, 20, 24);
    const auto failing = contrastPair(rgb(30, 30, 34), rgb(25, 25, 28), dark, false);
    EXPECT_EQ(failing.minMix, 1.0);

    const auto bothPass = contrastPair(rgb(255, 255, 255), rgb(200, 200, 200), dark, false);
    EXPECT_EQ(bothPass.minMix, 0.0);

    const auto darkened = contrastPair(rgb(120, 60, 0, 90), rgb(1, 2, 3), dark, true);
    EXPECT_EQ(darkened.colour, rgb(120, 60, 0));
    EXPECT_EQ(darkened.muted, rgb(78, 39, 0));
    EXPECT_GT(darkened.minMix, 0.0);
    EXPECT_LT(darkened.minMix, 1.0);
    EXPECT_GE(contrastRatio(mixColour(darkened.muted, darkened.colour, darkened.minMix), dark), 2.0);
    // One step of 1/64 less has to fail, which shows that the mix found is the least at that step.
    EXPECT_LT(contrastRatio(mixColour(darkened.muted, darkened.colour, darkened.minMix - 1.0 / 64), dark), 2.0);
}

TEST(MapColours, GroupSegmentsLightOnlyWhenAsked)
{
    widgets::B6SegmentGroup group({"KICK", "SNARE", "TOMS", "CYMBALS"}, widgets::B6SegmentGroup::Style::Standard,
                                  "Categories");
    bool lit = false;
    // The condition is asked again whenever colours are wanted, so changing lit below is enough
    // without registering a second time.
    lightInGroupColors(group, [&] { return lit; });
    EXPECT_FALSE(group.onColours(1).has_value());

    lit = true;
    for (int category = 0; category < 4; ++category) {
        const auto colours = group.onColours(category);
        ASSERT_TRUE(colours.has_value());
        const auto expected = groupChipColours(category);
        EXPECT_EQ(colours->fill, expected.fill);
        EXPECT_EQ(colours->text, expected.text);
        EXPECT_GE(contrastRatio(colours->fill, themeColour(ThemeColour::plot)), 2.0);
    }
    EXPECT_EQ(groupChipColours(9).fill, groupChipColours(3).fill);
}

} // namespace
} // namespace bt6::ui::library
