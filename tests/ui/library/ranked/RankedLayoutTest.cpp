/*
 * Checks the arithmetic of the ranked list and the lines of its row menu without any component.
 * Rows sit on a pitch of 34, and hit testing, painting, revealing and paging all have to agree on
 * it. The pager and the menu are flattened into one string each, so that a missing, extra or
 * misplaced item shows up in a single comparison.
 */
#include "ui/library/ranked/RankedLayout.h"
#include "ui/library/ranked/RankedMenu.h"

#include <gtest/gtest.h>

namespace bt6::ui::library {
namespace {

// Joins the items with spaces and marks the active page with a star, as in "‹ 1* 2".
std::string pagerTexts(const std::vector<PagerItem>& items)
{
    std::string texts;
    for (const auto& item : items)
        texts += (texts.empty() ? "" : " ") + item.text.toStdString() + (item.active ? "*" : "");
    return texts;
}

TEST(RankedLayout, HitsRowsOnTheirPitchInsideTheListBand)
{
    const Geometry plain{336, 300, false}, embedded{336, 300, true};
    // Each case is geometry, y, scroll offset and expected row, with -1 for no row. The plain band
    // starts at 28, so y 62 is the first pixel of row 1, and the gap below a row still belongs to
    // that row: y 61 hits row 0. The embedded band runs from 62 up to but not including 264,
    // leaving 36 at the bottom.
    const std::tuple<Geometry, int, int, int> cases[] = {
        {plain, 27, 0, -1},   {plain, 28, 0, 0},     {plain, 61, 0, 0},      {plain, 62, 0, 1},
        {plain, 28, 34, 1},   {plain, 299, 0, 7},    {plain, 300, 0, -1},    {embedded, 61, 0, -1},
        {embedded, 62, 0, 0}, {embedded, 263, 0, 5}, {embedded, 264, 0, -1},
    };
    for (const auto& [geometry, y, offset, row] : cases)
        EXPECT_EQ(geometry.positionAt(y, offset), row) << y << " embedded " << geometry.embedded;

    // Row 2 scrolled by 10 lies at 28 + 2 * 34 - 10 = 86. The columns are laid from the right:
    // heart, 6 of gap, percent, 8 of gap, and the name gets what is left. In a list only 60 wide
    // that would be negative, so the name's width stops at 0.
    const auto columns = plain.rowAt(2, 10);
    EXPECT_EQ(columns.row, juce::Rectangle(8, 86, 320, 30));
    EXPECT_EQ(columns.favourite, juce::Rectangle(304, 86, 20, 30));
    EXPECT_EQ(columns.percent, juce::Rectangle(254, 86, 44, 30));
    EXPECT_EQ(columns.name, juce::Rectangle(18, 86, 228, 30));
    EXPECT_EQ(Geometry({60, 300, false}).rowAt(0, 0).name.getWidth(), 0);
}

TEST(RankedLayout, PaintsTheRowsInViewAndTwoMore)
{
    const Geometry plain{336, 340, false};
    // A height of 340 holds 10 rows, and two more cover those cut at the edges. The end of a range
    // is exclusive and never passes the row count, so three entries give 0 to 3.
    EXPECT_EQ(plain.paintedRows(0, 28, 100), juce::Range(0, 12));
    EXPECT_EQ(plain.paintedRows(28 + 34 * 50 + 5, 28, 100), juce::Range(50, 62));
    EXPECT_EQ(plain.paintedRows(0, 28, 3), juce::Range(0, 3));
    EXPECT_TRUE(plain.paintedRows(0, 28, 0).isEmpty());
}

TEST(RankedLayout, RevealsARowWithTheLeastScroll)
{
    // The arguments are position, current offset, view height and greatest offset. Row 10 ends at
    // 374, so a view of 272 must scroll by 102. Row 3 already lies in view at 50 and nothing
    // moves. Row 40 would need 1122 and is held at 500.
    EXPECT_EQ(revealOffset(0, 100, 272, 1000), 0);
    EXPECT_EQ(revealOffset(10, 0, 272, 1000), 34 * 11 - 272);
    EXPECT_EQ(revealOffset(3, 50, 272, 1000), 50);
    EXPECT_EQ(revealOffset(40, 0, 272, 500), 500);
}

TEST(RankedLayout, KeepsFortyPixelsOfTheOutsideNameAndGivesTheRestToTheSuffix)
{
    // In the first case the name keeps 40 of 180 and the suffix gets the other 140. A name shorter
    // than 40 keeps only its own width. Once the whole suffix fits, the name has the rest: 300 -
    // 150 = 150. Without a name the suffix goes too.
    const std::tuple<int, int, int, int, int> cases[] = {
        // name, suffix, available -> name, suffix
        {200, 150, 180, 40, 140},  {30, 150, 100, 30, 70}, {100, 50, 300, 100, 50},
        {200, 150, 300, 150, 150}, {100, 50, 0, 0, 0},     {0, 50, 300, 0, 0},
    };
    for (const auto& [name, suffix, available, nameWidth, suffixWidth] : cases) {
        const auto widths = outsideNoticeWidths(name, suffix, available);
        EXPECT_EQ(widths.name, nameWidth) << name << " " << available;
        EXPECT_EQ(widths.suffix, suffixWidth) << name << " " << available;
    }
}

TEST(RankedLayout, PagerShowsTheEndsAndTheCurrentPagesNeighbours)
{
    // The 20 pixels left over hold no whole row, so a page has 5 rows and 100 entries make 20
    // pages.
    const auto paging = Paging::of(100, 5 * rowPitch + 20);
    ASSERT_EQ(paging.rowsPerPage, 5);
    ASSERT_EQ(paging.pageCount, 20);

    EXPECT_EQ(pagerTexts(layOutPager(paging, 0, 600, 300)), "‹ 1* 2 3 … 20 ›");
    // Page indices count from 0, so index 9 reads "10". The neighbours drop from two a side to one
    // and then none as the width shrinks, but the ends and the arrows stay even at 100.
    EXPECT_EQ(pagerTexts(layOutPager(paging, 9, 600, 300)), "‹ 1 … 8 9 10* 11 12 … 20 ›");
    EXPECT_EQ(pagerTexts(layOutPager(paging, 9, 420, 300)), "‹ 1 … 9 10* 11 … 20 ›");
    EXPECT_EQ(pagerTexts(layOutPager(paging, 9, 100, 300)), "‹ 1 … 10* … 20 ›");
    EXPECT_EQ(pagerTexts(layOutPager(Paging::of(0, 200), 0, 300, 300)), "‹ 1* ›");

    const auto items = layOutPager(paging, 0, 600, 300);
    EXPECT_EQ(items.front().target, previousPage);
    EXPECT_EQ(items.back().target, nextPage);
    // Item 4 is the ellipsis, which leads to no page.
    EXPECT_EQ(items[4].target, noPage);
    EXPECT_EQ(items.front().area.getY(), 269);
    EXPECT_EQ(items[1].area.getX(), items[0].area.getRight() + 6);
}

TEST(RankedLayout, TurnsPagesWithinTheList)
{
    const auto paging = Paging::of(100, 5 * rowPitch);
    const int most = 34 * 100 + 6 - 170;
    EXPECT_EQ(paging.currentPage(0, most), 0);
    // Half a row short of the second page already counts as that page.
    EXPECT_EQ(paging.currentPage(170 - 17, most), 1);
    EXPECT_EQ(paging.currentPage(most, most), 19);
    EXPECT_EQ(paging.offsetForTarget(nextPage, 0, most), 170);
    EXPECT_EQ(paging.offsetForTarget(previousPage, 0, most), 0);
    EXPECT_EQ(paging.offsetForTarget(19, 0, most), std::min(170 * 19, most));
    // A target past the end is taken as the last page, 170 * 19 = 3230, which is still below the
    // greatest offset of 3236.
    EXPECT_EQ(paging.offsetForTarget(40, 0, most), std::min(170 * 19, most));
}

TEST(RankedMenu, OffersOnlyWhatTheRowCanDo)
{
    QubEntry set;
    set.path = "/sets/Big.qub";
    QubEntry audio = set;
    audio.path = "/sets/kick.wav";
    audio.favourite = true;
    QubEntry offer;
    offer.storeOnly = true;
    offer.path = "/store/Offer.qub";
    QubEntry indexing = set;
    indexing.previewCountKnown = true;
    indexing.previewCount = 3;

    const RankedMenuFacts all{true, true, true, true}, noEdit{true, false, true, false};
    // Keeps an item that is switched off apart from one that is left out, since the menu uses
    // both.
    const auto describe = [](const std::vector<RankedMenuLine>& lines) {
        std::string text;
        for (const auto& line : lines)
            text += line.text.toStdString() + (line.enabled ? "" : " (off)") + "; ";
        return text;
    };
    EXPECT_EQ(describe(rankedMenuLines(set, all)),
              "Preview; Delete...; Edit QUB; Add to favorites; Share to Community…; ");
    // A file that is not a set keeps its edit line but switched off, while the sharing line is
    // missing altogether.
    EXPECT_EQ(describe(rankedMenuLines(audio, all)), "Preview; Delete...; Edit QUB (off); Remove from favorites; ");
    EXPECT_EQ(describe(rankedMenuLines(offer, {false, true, true, true})),
              "Preview (off); Delete... (off); Edit QUB (off); Add to favorites (off); ");
    EXPECT_EQ(describe(rankedMenuLines(indexing, noEdit)), "Preview; Delete...; Add to favorites; ");
    EXPECT_EQ(describe(rankedMenuLines(set, {true, true, false, false})), "Preview; Delete...; Add to favorites; ")
        << "without a set editor or a community their items are left out";
    // Asking about a single item has to give the same answer as the built menu.
    EXPECT_FALSE(isRankedMenuItemEnabled(RankedMenuItem::EditQub, set, noEdit));
    EXPECT_TRUE(isRankedMenuItemEnabled(RankedMenuItem::Favourite, set, noEdit));
}

} // namespace
} // namespace bt6::ui::library
