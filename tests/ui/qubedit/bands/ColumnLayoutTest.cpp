/*
 * Checks the arithmetic under a band's column, with no model and hardly any components involved. A
 * sample count and viewport height give a grid, a scroll range gives the visible rows, and both
 * together give the positions to fill, which the geometry functions turn into rectangles. Colours
 * and the timing of flashes are covered as well.
 */
#include "ui/qubedit/bands/ColumnLayout.h"
#include "ui/qubedit/bands/BandPalette.h"
#include "ui/qubedit/bands/FlashTracker.h"

#include <gmock/gmock.h>

#include <numeric>

namespace bt6::ui::qubedit {
namespace {

using testing::ElementsAre;

TEST(ColumnLayout, SplitsIntoTwoSubColumnsOnlyWhenTheBandOutgrowsTheViewport)
{
    // A viewport of 300 pixels holds (300 - 14) / 26 = 11 rows.
    struct Case {
        int count;
        ColumnGrid grid;
    };
    // With two sub-columns the row count is the larger of what fits and half the samples rounded
    // up: 12 samples keep 11 rows, 30 need 15.
    for (const auto& [count, grid] :
         {Case{0, {1, 1}}, Case{1, {1, 1}}, Case{11, {1, 11}}, Case{12, {2, 11}}, Case{30, {2, 15}}})
        EXPECT_EQ(columnGrid(count, 300), grid) << count;
    EXPECT_EQ(columnGrid(3, 0), (ColumnGrid{2, 2})) << "a viewport too small for a row still fits one";
}

TEST(ColumnLayout, ListsTheVisibleRowsOfEachSubColumn)
{
    EXPECT_EQ(visibleRows(11, 0, 300), (RowSpan{0, 11}));
    // Row n starts at 14 + 26 * n. Row 11 starts at 300; row 22 starts at 586 and is cut off by
    // the edge at 600 but still counts, so the exclusive end is 23.
    EXPECT_EQ(visibleRows(40, 300, 600), (RowSpan{11, 23}));
    EXPECT_EQ(visibleRows(5, 0, 0), RowSpan{});
    EXPECT_EQ(visibleRows(5, 400, 700), RowSpan{}) << "scrolled past the last row";

    int budget = chipsPerRefresh;
    EXPECT_THAT(visiblePositions({2, 11}, 12, {0, 11}, budget), ElementsAre(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11));
    EXPECT_EQ(budget, chipsPerRefresh - 12);
    budget = chipsPerRefresh;
    // Positions run down one sub-column and then the next, so rows 3 and 4 of the second are 15 +
    // 3 and 15 + 4.
    EXPECT_THAT(visiblePositions({2, 15}, 30, {3, 5}, budget), ElementsAre(3, 4, 18, 19));
}

TEST(ColumnLayout, OnePassFillsAtMostTheChipBudget)
{
    int budget = chipsPerRefresh;
    // The full grid has 300 positions; the list stops when the budget reaches 0.
    EXPECT_EQ(visiblePositions({2, 150}, 300, {0, 150}, budget).size(), 256u);
    EXPECT_EQ(budget, 0);
    EXPECT_TRUE(visiblePositions({1, 5}, 5, {0, 5}, budget).empty()) << "a later column of the pass gets none";
}

TEST(ColumnLayout, ChipsAreNeverWiderThanTheirLimitAndStayCentred)
{
    const auto wide = chipGeometry(500, 1);
    EXPECT_EQ(wide.chipWidth, 176);
    const auto bounds = chipBounds(wide, {1, 4}, 2);
    EXPECT_EQ(bounds.getCentreX(), 250);
    EXPECT_EQ(bounds.getY(), 2 * 26 + 14);
    EXPECT_EQ(bounds.getHeight(), 22);

    // Two sub-columns of (206 - 6) / 2 = 100 pixels hold chips of 96; position 7 of 5 rows is the second's row 2.
    const auto two = chipGeometry(206, 2);
    EXPECT_EQ(two, (ChipGeometry{100, 96, 0}));
    // 7 / 5 = 1 is the sub-column and 7 % 5 = 2 the row, so x = 3 + 100 and y = 2 * 26 + 14 = 66.
    EXPECT_EQ(chipBounds(two, {2, 5}, 7), juce::Rectangle<int>(103, 66, 96, 22));
    EXPECT_EQ(chipGeometry(0, 2).chipWidth, 1);
}

TEST(ColumnLayout, ChipCellsShrinkFromTheRight)
{
    // Seven pixels stay free at both ends. From the right come play, mute and solo at 14 pixels
    // each, and the name gets what is left.
    const auto roomy = chipCells(120, 22, true);
    EXPECT_EQ(roomy.play, juce::Rectangle<float>(99, 0, 14, 22));
    EXPECT_EQ(roomy.mute, juce::Rectangle<float>(85, 0, 14, 22));
    EXPECT_EQ(roomy.solo, juce::Rectangle<float>(69, 0, 14, 22)) << "two pixels of the button area stay empty";
    EXPECT_EQ(roomy.name, juce::Rectangle<float>(7, 0, 62, 22));

    // Between the margins 30 - 14 = 16 pixels remain: play takes 14, mute the last 2, and the name
    // none.
    const auto narrow = chipCells(30, 22, false);
    EXPECT_EQ(narrow.play.getWidth(), 14.0f);
    EXPECT_EQ(narrow.mute.getWidth(), 2.0f);
    EXPECT_EQ(narrow.name.getWidth(), 0.0f);

    for (const float width : {14.0f, 5.0f, 0.0f}) {
        const auto none = chipCells(width, 22, true);
        EXPECT_TRUE(none.play.isEmpty() && none.mute.isEmpty() && none.solo.isEmpty() && none.name.isEmpty()) << width;
    }
    EXPECT_TRUE(inCell(roomy.play, 100, 21, 22));
    EXPECT_FALSE(inCell(roomy.play, 100, 22, 22)) << "below the chip";
}

TEST(ColumnLayout, HeaderMarksFollowTheColumnWidth)
{
    EXPECT_EQ(deleteCrossArea(100), juce::Rectangle<int>(84, 0, 16, 14));
    // On a column narrower than the cross, the area shrinks to the column instead of starting left
    // of it.
    EXPECT_EQ(deleteCrossArea(10), juce::Rectangle<int>(0, 0, 10, 14));
    EXPECT_EQ(bandSwatchArea(100).getX(), 7.0f);
    EXPECT_EQ(bandSwatchArea(0).getX(), 2.0f);
}

TEST(BandPalette, WrapsEveryIndexIntoSixteenColours)
{
    EXPECT_EQ(bandPalette(0), juce::Colour(0xFF006C60));
    EXPECT_EQ(bandPalette(15), juce::Colour(0xFF6B747B));
    EXPECT_EQ(bandPalette(16), bandPalette(0));
    // The remainder of a negative number is negative in C++, so a plain % 16 would not reach the
    // last colour.
    EXPECT_EQ(bandPalette(-1), bandPalette(15));
    // The pale yellow band takes dark text, as does any chip in a bright flash.
    EXPECT_EQ(chipTextColour(bandPalette(14), 0.0f), juce::Colour(0xFF141B2E));
    EXPECT_EQ(chipTextColour(bandPalette(0), 0.0f), juce::Colours::white);
    EXPECT_EQ(chipTextColour(bandPalette(0), 0.5f), juce::Colour(0xFF141B2E));
}

TEST(FlashTracker, RisesHoldsAndFallsThenRests)
{
    FlashTracker tracker;
    tracker.resize(3);
    // Samples are numbered from 1 when triggered, so 0 and 4 are out of range for three samples.
    // level() counts from 0, which is why number 2 is read back as index 1.
    EXPECT_FALSE(tracker.trigger(0, 1000));
    EXPECT_FALSE(tracker.trigger(4, 1000));
    const std::uint32_t start = 0xFFFFFF00u; // the counter wraps during the flash
    ASSERT_TRUE(tracker.trigger(2, start));
    struct Case {
        std::uint32_t ageMs;
        float level;
    };
    // The level rises for 70 ms, holds until 350 and falls until 700: at 525 it is (700 - 525) /
    // 350 = 0.5. The counter wraps 256 ms after the start, so the later ages hold only if the age
    // is an unsigned difference.
    for (const auto& [age, level] :
         {Case{0, 0.0f}, Case{35, 0.5f}, Case{70, 1.0f}, Case{349, 1.0f}, Case{525, 0.5f}, Case{700, 0.0f}})
        EXPECT_FLOAT_EQ(tracker.level(1, start + age), level) << age;
    EXPECT_EQ(tracker.level(0, start + 100), 0.0f);

    tracker.expire(start + 699);
    EXPECT_TRUE(tracker.hasActive());
    tracker.expire(start + 700);
    EXPECT_FALSE(tracker.hasActive());
}

TEST(FlashTracker, ShrinkingForgetsFlashesBeyondTheNewEnd)
{
    FlashTracker tracker;
    tracker.resize(4);
    tracker.trigger(4, 0);
    tracker.trigger(1, 0);
    // Number 4 is dropped here, and growing again must not bring it back. Number 1 lies within the
    // new size and keeps its flash.
    tracker.resize(2);
    tracker.resize(4);
    EXPECT_EQ(tracker.level(3, 100), 0.0f);
    EXPECT_EQ(tracker.level(0, 100), 1.0f);
}

} // namespace
} // namespace bt6::ui::qubedit
