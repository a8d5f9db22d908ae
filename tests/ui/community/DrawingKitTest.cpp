/*
 * Draws single shapes onto a small transparent image and samples pixels to see where colour
 * landed. A test makes a fresh Canvas per drawing, so what one call paints cannot hide what
 * another leaves out. Sampled points lie well inside or outside a shape, and colours are compared
 * with a tolerance, so soft edges do not decide a result. Expected colours mostly come from the
 * theme at run time, which lets the palette change without touching the tests. The last test needs
 * no image and compares plain strings.
 */
#include "ui/community/DrawingKit.h"

#include <gtest/gtest.h>

namespace bt6::ui::community {
namespace {

constexpr int side = 40;

struct Canvas {
    // Must stay declared before g, which is built from it; members initialise in declaration
    // order. The final true clears the pixels, which blank() relies on.
    juce::Image image{juce::Image::ARGB, side, side, true};
    juce::Graphics g{image};

    juce::Colour at(int x, int y) const { return image.getPixelAt(x, y); }

    bool blank() const
    {
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                if (image.getPixelAt(x, y).getAlpha() != 0)
                    return false;
        return true;
    }

    int countNear(juce::Colour colour) const
    {
        int n = 0;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                n += near(image.getPixelAt(x, y), colour) ? 1 : 0;
        return n;
    }

    // Each colour channel may differ by at most 7, so a red of 248 matches 255 but 247 does not.
    // Alpha must exceed 200, which keeps faint edge pixels from counting as a match whatever their
    // colour.
    static bool near(juce::Colour a, juce::Colour b)
    {
        return std::abs(a.getRed() - b.getRed()) < 8 && std::abs(a.getGreen() - b.getGreen()) < 8
            && std::abs(a.getBlue() - b.getBlue()) < 8 && a.getAlpha() > 200;
    }
};

TEST(DrawingKit, APreviewWaveOfSilenceIsAThinBandAndNoPeaksDrawNothing)
{
    const auto red = juce::Colour(0xffff0000);
    Canvas nothing;
    // No peaks, zero width and zero height share one canvas, so a stray pixel from any of the
    // three calls fails the check.
    drawPreviewWave(nothing.g, {0, 0, 40, 40}, {}, red, 1.0f);
    drawPreviewWave(nothing.g, {0, 0, 0, 40}, {10, 20}, red, 1.0f);
    drawPreviewWave(nothing.g, {0, 0, 40, 0}, {10, 20}, red, 1.0f);
    EXPECT_TRUE(nothing.blank());

    Canvas silence;
    drawPreviewWave(silence.g, {0, 0, 40, 40}, std::vector<std::uint8_t>(20, 0), red, 1.0f);
    // Row 20 is the middle of the 40 px box. With rows 16 and 24 empty, the band reaches less than
    // 4 px to either side.
    EXPECT_GT(silence.at(20, 20).getAlpha(), 0);
    EXPECT_EQ(silence.at(20, 16).getAlpha(), 0);
    EXPECT_EQ(silence.at(20, 24).getAlpha(), 0);

    Canvas loud;
    drawPreviewWave(loud.g, {0, 0, 40, 40}, std::vector<std::uint8_t>(20, 255), red, 1.0f);
    EXPECT_TRUE(Canvas::near(loud.at(20, 5), red));
    EXPECT_EQ(loud.at(20, 1).getAlpha(), 0); // three pixels of headroom
}

TEST(DrawingKit, ARatingStarFillsFromTheLeftByItsFraction)
{
    const auto empty = themeColour(ThemeColour::outline);
    const auto full = themeColour(ThemeColour::warning);

    Canvas none;
    drawRatingStar(none.g, {20, 20}, 18, 0.0f);
    EXPECT_EQ(none.countNear(full), 0);
    EXPECT_TRUE(Canvas::near(none.at(20, 20), empty));

    Canvas part;
    // At 0.35 the change of colour falls between x 12 and the centre at x 20.
    drawRatingStar(part.g, {20, 20}, 18, 0.35f);
    EXPECT_TRUE(Canvas::near(part.at(12, 20), full));
    EXPECT_TRUE(Canvas::near(part.at(20, 20), empty));

    Canvas whole;
    // A fraction above 1 counts as full, leaving no pixel in the empty colour.
    drawRatingStar(whole.g, {20, 20}, 18, 3.0f);
    EXPECT_TRUE(Canvas::near(whole.at(28, 20), full));
    EXPECT_EQ(whole.countNear(empty), 0);
}

TEST(DrawingKit, TheProgressRingClampsItsPercent)
{
    const auto arc = themeColour(ThemeColour::accent);
    Canvas low;
    // A negative percent draws no arc, yet the track beneath it still shows at the top edge.
    drawProgressRing(low.g, {0, 0, 40, 40}, -5);
    EXPECT_EQ(low.countNear(arc), 0);
    EXPECT_GT(low.at(20, 1).getAlpha(), 0);

    Canvas half;
    // Half way round covers the right side and leaves the left one bare.
    drawProgressRing(half.g, {0, 0, 40, 40}, 50);
    EXPECT_TRUE(Canvas::near(half.at(38, 20), arc));
    EXPECT_FALSE(Canvas::near(half.at(1, 20), arc));

    Canvas over;
    drawProgressRing(over.g, {0, 0, 40, 40}, 250);
    EXPECT_TRUE(Canvas::near(over.at(1, 20), arc));
    EXPECT_TRUE(Canvas::near(over.at(38, 20), arc));
}

TEST(DrawingKit, ThePlayButtonShowsItsStateInTheThemeColours)
{
    Canvas playing;
    drawPlayButton(playing.g, {0, 0, 40, 40}, true, true);
    EXPECT_TRUE(Canvas::near(playing.at(20, 6), themeColour(ThemeColour::accent)));
    // The left pause bar covers x 16.6..18.4 of the 13.6 px glyph starting at 13.2.
    EXPECT_TRUE(Canvas::near(playing.at(15, 20), themeColour(ThemeColour::textOnAccent)));
    // The centre falls in the gap between the pause bars, where the button's own fill shows.
    EXPECT_TRUE(Canvas::near(playing.at(20, 20), themeColour(ThemeColour::accent)));

    Canvas idle;
    drawPlayButton(idle.g, {0, 0, 40, 40}, false, false);
    EXPECT_TRUE(Canvas::near(idle.at(20, 6), themeColour(ThemeColour::well)));
    EXPECT_TRUE(Canvas::near(idle.at(22, 20), themeColour(ThemeColour::text)));
}

TEST(DrawingKit, PillsDrawOnlyWhatTheirColoursAsk)
{
    Canvas unknown;
    // An action number of 7 paints nothing, even though a label is given.
    drawActionPill(unknown.g, {0, 10, 40, 20}, 7, "GET", TypeSpec{10.0f, 700, 0.0f}, 0);
    EXPECT_TRUE(unknown.blank());

    Canvas noOutline;
    drawPill(noOutline.g, {0, 10, 40, 20}, {}, TypeSpec{10.0f, 700, 0.0f}, juce::Colours::white,
        juce::Colours::transparentBlack, std::nullopt);
    EXPECT_TRUE(noOutline.blank());

    Canvas get;
    // The empty label keeps text off the centre pixel, so the sample reads the fill.
    drawActionPill(get.g, {0, 10, 40, 20}, 0, {}, TypeSpec{10.0f, 700, 0.0f}, 0);
    EXPECT_TRUE(Canvas::near(get.at(20, 20), themeColour(ThemeColour::accent)));
}

TEST(DrawingKit, InitialsComeFromTheFirstTwoWordsThatStartWithALetterOrDigit)
{
    struct Case {
        const char* name;
        const char* want;
    };
    // "(beta) kit works" gives KW because a word opening with a bracket is skipped, not stripped.
    // A third word is ignored, letters come out in upper case, and a name without usable words
    // gives an empty string.
    const Case cases[] = {
        {"a b c", "AB"},
        {"   drum maker", "DM"},
        {"(beta) kit works", "KW"},
        {"", ""},
        {"   ", ""},
        {"solo", "S"},
        {"9volt hat", "9H"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(initialsOf(c.name), juce::String(c.want)) << c.name;
}

} // namespace
} // namespace bt6::ui::community
