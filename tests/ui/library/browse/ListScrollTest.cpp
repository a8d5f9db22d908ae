/*
 * Checks the scroll arithmetic of a list with fixed-height rows, the split of a column between a
 * name and its tag, and the luminance formula, with plain numbers and no window. The list tests
 * pass the row count and view height into the calls, while the offset, the wheel remainder and the
 * drag anchor stay in the ListScroll object. Steps within such a test therefore build on the
 * offset left by the step before and cannot be reordered freely.
 */
#include "ui/library/browse/ListScroll.h"
#include "ui/library/browse/RelativeLuminance.h"
#include "ui/library/browse/RowTag.h"

#include <gtest/gtest.h>

#include <limits>

namespace bt6::ui::library::browse {
namespace {

// 100 rows of 28 under a 22 px header and above 6 px: 2828 px of content in a 280 px view.
constexpr int rows = 100, view = 280, content = 2828, lowest = content - view;

// Five rows take 5 * 28 + 22 + 6 = 168 px of the 400, so there is nowhere to scroll to.
TEST(ListScroll, AListThatFitsNeverScrolls)
{
    ListScroll scroll;
    EXPECT_FALSE(scroll.thumb(leastThumbHeight, 5, 400).needed);
    scroll.wheel(-1.0f, true, 5, 400);
    EXPECT_FALSE(scroll.page(PageMove::bottom, 5, 400));
    EXPECT_EQ(scroll.scrollY, 0);
    // x = 395 lies in the strip where a bar would be, but a bar that is not needed takes no hits.
    EXPECT_FALSE(scroll.hitsScrollBar(395, 400, 5, 400));
}

TEST(ListScroll, PagesByTheViewLessOneRowAndStopsAtTheEnds)
{
    ListScroll scroll;
    EXPECT_TRUE(scroll.page(PageMove::down, rows, view));
    EXPECT_EQ(scroll.scrollY, view - 28);
    EXPECT_TRUE(scroll.page(PageMove::bottom, rows, view));
    EXPECT_EQ(scroll.scrollY, lowest);
    EXPECT_FALSE(scroll.page(PageMove::down, rows, view));
    EXPECT_TRUE(scroll.page(PageMove::top, rows, view));
    EXPECT_EQ(scroll.scrollY, 0);

    ListScroll tiny{.rowHeight = 28};
    // The view less one row would be 20 - 28 = -8 px, which would page backwards, hence the floor
    // of one row.
    tiny.page(PageMove::down, rows, 20);
    EXPECT_EQ(tiny.scrollY, 28) << "a view lower than a row still moves a row";
}

TEST(ListScroll, WheelCarriesFractionsAndDropsThemAtAnEnd)
{
    ListScroll scroll;
    // One wheel unit is 392 px in this view. Whole pixels go to scrollY and the rest waits in
    // wheelRemainder.
    scroll.wheel(-0.01f, false, rows, view); // 3.92 px down
    EXPECT_EQ(scroll.scrollY, 3);
    EXPECT_NEAR(scroll.wheelRemainder, 0.92f, 1e-4f);
    // 0.92 + 3.92 = 4.84, so this turn moves 4 px. Without the carried fraction it would move 3
    // and end at 6.
    scroll.wheel(-0.01f, false, rows, view);
    EXPECT_EQ(scroll.scrollY, 7);

    scroll.wheel(-0.01f, true, rows, view);
    EXPECT_EQ(scroll.scrollY, 7 + 28) << "at least a row";
    // 392 px up from 35 overshoots the top. The leftover is cleared, so the next turn down starts
    // from zero.
    scroll.wheel(1.0f, false, rows, view);
    EXPECT_EQ(scroll.scrollY, 0);
    EXPECT_EQ(scroll.wheelRemainder, 0.0f);

    // Non-finite deltas must leave the offset alone. Minus infinity points down, so clamping it
    // would have jumped to the lowest offset.
    scroll.wheel(std::numeric_limits<float>::quiet_NaN(), true, rows, view);
    scroll.wheel(-std::numeric_limits<float>::infinity(), true, rows, view);
    EXPECT_EQ(scroll.scrollY, 0);
}

TEST(ListScroll, EnsureVisibleMovesTheLeastThatShowsTheRow)
{
    ListScroll scroll;
    EXPECT_FALSE(scroll.ensureVisible(5, rows, view)) << "already in view";
    // Row 20 ends at 22 + 21 * 28 = 610, so the offset becomes 610 - 280 = 330.
    EXPECT_TRUE(scroll.ensureVisible(20, rows, view));
    EXPECT_EQ(scroll.scrollY, 22 + 21 * 28 - view) << "its bottom meets the view's";
    EXPECT_TRUE(scroll.ensureVisible(3, rows, view));
    EXPECT_EQ(scroll.scrollY, 22 + 3 * 28) << "its top meets the view's";
    // Valid rows are 0 to 99. An index outside that range is refused and leaves the offset as it
    // was.
    EXPECT_FALSE(scroll.ensureVisible(rows, rows, view));
    EXPECT_FALSE(scroll.ensureVisible(-1, rows, view));
}

TEST(ListScroll, ThumbFollowsTheOffsetAndDragsIt)
{
    ListScroll scroll;
    auto bar = scroll.thumb(leastThumbHeight, rows, view);
    ASSERT_TRUE(bar.needed);
    // 280 * 280 / 2828 is about 27.7 px, the share of the content in view. The test relies on
    // leastThumbHeight being no greater than that.
    EXPECT_NEAR(bar.height, float(view) * view / content, 1e-3f);
    EXPECT_EQ(bar.top, 0.0f);
    EXPECT_EQ(scroll.thumb(100.0f, rows, view).height, 100.0f) << "never below the least";
    EXPECT_FALSE(scroll.thumb(300.0f, rows, view).needed) << "a thumb that fills the track is no bar";

    scroll.scrollBarMouseDown(200.0f, rows, view); // below the thumb
    EXPECT_EQ(scroll.scrollY, view - 28);
    EXPECT_FALSE(scroll.isDragging());
    // After the page down the thumb starts near 252 / 2548 * 252.3 = 25 px, so y = 10 is above it
    // and pages back up. At offset 0 the same y is on the thumb and starts a drag.
    scroll.scrollBarMouseDown(10.0f, rows, view); // above it
    EXPECT_EQ(scroll.scrollY, 0);

    scroll.scrollBarMouseDown(10.0f, rows, view); // on it
    ASSERT_TRUE(scroll.isDragging());
    EXPECT_EQ(scroll.dragAnchor, 10.0f);
    const float track = view - bar.height;
    // The thumb can travel 280 - 27.7 = 252.3 px. Half of that stands for half of the 2548 px
    // offset range, give or take a rounded pixel.
    EXPECT_TRUE(scroll.scrollBarDrag(10.0f + track / 2, rows, view));
    EXPECT_NEAR(scroll.scrollY, lowest / 2, 1);
    scroll.scrollBarDrag(1000.0f, rows, view);
    EXPECT_EQ(scroll.scrollY, lowest);
    bar = scroll.thumb(leastThumbHeight, rows, view);
    EXPECT_NEAR(bar.top + bar.height, float(view), 1e-3f);

    EXPECT_TRUE(scroll.hitsScrollBar(390, 400, rows, view));
    EXPECT_FALSE(scroll.hitsScrollBar(387, 400, rows, view));
}

TEST(RowTag, TakesTheRightEndOnlyWhenTheNameKeepsRoom)
{
    const juce::Rectangle<int> column{42, 100, 200, 27};
    const auto split = splitNameAndTag(column, 40);
    // The tag is 12 px wider than its text and ends at the column's right edge, 42 + 200 = 242. A
    // further 6 px gap leaves the name 200 - 58 = 142 px.
    EXPECT_EQ(split.tag, juce::Rectangle<int>(242 - 52, 104, 52, 18));
    EXPECT_EQ(split.name, column.withWidth(200 - 58));

    // A 146 px text needs 146 + 12 + 6 = 164 px and leaves the name 36. One pixel more leaves 35,
    // and the tag is dropped so that the name gets the whole column.
    EXPECT_EQ(splitNameAndTag(column, 146).name, column.withWidth(200 - 164)) << "exactly 54 px beside the text";
    EXPECT_TRUE(splitNameAndTag(column, 147).tag.isEmpty());
    EXPECT_EQ(splitNameAndTag(column, 147).name, column);
    EXPECT_TRUE(splitNameAndTag(column, 0).tag.isEmpty());
}

TEST(RelativeLuminance, MatchesTheWcagFigures)
{
    EXPECT_DOUBLE_EQ(relativeLuminance(0xffffffff), 1.0);
    EXPECT_DOUBLE_EQ(relativeLuminance(0xff000000), 0.0);
    EXPECT_NEAR(relativeLuminance(0x00ff0000), 0.2126, 1e-12) << "alpha is ignored";
    // #767676 is the darkest grey that keeps 4.54:1 against white.
    EXPECT_NEAR(1.05 / (relativeLuminance(0xff767676) + 0.05), 4.54, 0.005);
    // For a grey the three channel weights add up to 1, so the result is the linearised channel
    // itself. 10 / 255 is about 0.0392, just below the point where the power curve takes over.
    EXPECT_NEAR(relativeLuminance(0xff0a0a0a), 10.0 / 255 / 12.92, 1e-12) << "the straight part of the curve";
}

} // namespace
} // namespace bt6::ui::library::browse
