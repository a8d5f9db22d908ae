/*
 * Turns a pane's size and layout flag into the rectangles, scroll offsets and pages of the ranked
 * list. Nothing here keeps state: the scroll offset and its limit are passed in, so painting and
 * hit testing agree as long as they pass the same numbers. Rows hang from listTop() and move up by
 * the offset, and a page is a whole number of rows on the same pitch.
 */
#include "ui/library/ranked/RankedLayout.h"

#include "ui/widgets/theme/TypeSpec.h"

namespace bt6::ui::library {
namespace {

constexpr int searchRowHeight = 34;
// A literal sum, 28 + 34 + 36: change it together with headerHeight, searchRowHeight or pagerBand.
constexpr int embeddedChrome = 98; ///< Header, search row and pager.
constexpr int pagerBand = 36;
constexpr int sideMargin = 8;
constexpr int nameLeft = 18;
constexpr int leastNameWidth = 40;

constexpr int pagerGap = 6;
constexpr int pagerItemHeight = 26;
constexpr int pagerLeastItemWidth = 28;
constexpr int pagerItemPadding = 24;
constexpr int pagerWindow = 2;

} // namespace

int Geometry::listTop() const noexcept
{
    return embedded ? headerHeight + searchRowHeight : headerHeight;
}

int Geometry::listHeight() const noexcept
{
    return std::max(height - (embedded ? embeddedChrome : headerHeight), 0);
}

int Geometry::scrollViewport() const noexcept
{
    return embedded ? std::max(height - embeddedChrome, 0) : height;
}

int Geometry::scrollOrigin() const noexcept
{
    return embedded ? listTop() : 0;
}

int Geometry::rowsBottom() const noexcept
{
    // The lower bound keeps the band from turning inside out in a pane shorter than its chrome; it
    // is then empty and positionAt() answers -1 for every y.
    return embedded ? std::max(height - pagerBand, listTop()) : std::max(height, headerHeight);
}

RowColumns Geometry::rowAt(int position, int offset) const noexcept
{
    const int y = listTop() + rowPitch * position - offset;
    const auto column = [&](int x, int w) { return juce::Rectangle<int>(x, y, std::max(w, 0), rowHeight); };
    return {column(sideMargin, width - 2 * sideMargin), column(width - 32, 20), column(width - 82, 44),
            column(nameLeft, width - 108)};
}

int Geometry::positionAt(int y, int offset) const noexcept
{
    if (y < listTop() || y >= rowsBottom())
        return -1;
    // The 4 px gap under a row belongs to that row. Embedded, y 100 at offset 20 gives (100 + 20 -
    // 62) / 34 = 1.
    return (y + offset - listTop()) / rowPitch;
}

juce::Range<int> Geometry::paintedRows(int offset, int topPad, int rowCount) const noexcept
{
    const int first = std::clamp((offset - topPad) / rowPitch, 0, rowCount);
    // The two extra rows cover the ones cut off at either end; an offset past the last row gives
    // an empty range.
    return {first, std::min(first + scrollViewport() / rowPitch + 2, rowCount)};
}

juce::Rectangle<int> Geometry::searchBoxBounds() const noexcept
{
    return {sideMargin, 31, width - 2 * sideMargin, 28};
}

juce::Rectangle<int> Geometry::lassoClearArea() const noexcept
{
    return {width - 40, 4, 20, 20};
}

int revealOffset(int position, int offset, int windowHeight, int maxOffset) noexcept
{
    const int rowTop = rowPitch * position, rowBottom = rowTop + rowPitch;
    if (rowTop < offset)
        offset = rowTop;
    else if (rowBottom > offset + windowHeight)
        offset = rowBottom - windowHeight;
    return std::clamp(offset, 0, std::max(maxOffset, 0));
}

NoticeWidths outsideNoticeWidths(int nameWidth, int suffixWidth, int available) noexcept
{
    if (available <= 0 || nameWidth <= 0)
        return {};
    // The suffix is served first, but not below the name's least width. Name 200 and suffix 150 in
    // 300 px give 150 and 150; in 160 px they give 40 and 120.
    const int name =
        std::min({nameWidth, available, std::max(std::min(nameWidth, leastNameWidth), available - suffixWidth)});
    return {name, std::max(std::min(available - name, suffixWidth), 0)};
}

Paging Paging::of(int rowCount, int listHeight) noexcept
{
    Paging paging;
    paging.rowsPerPage = std::max(1, listHeight / rowPitch);
    paging.pageCount = std::max(1, (rowCount + paging.rowsPerPage - 1) / paging.rowsPerPage);
    return paging;
}

int Paging::currentPage(int offset, int maxOffset) const noexcept
{
    // The last page can start beyond maxOffset, so reaching the end has to count as being on it.
    // With 25 rows, 10 to a page and a maxOffset of 510, page 2 would start at 680, and the
    // division below would answer page 1.
    if (maxOffset > 0 && offset >= maxOffset)
        return lastPage();
    return std::min((offset + rowPitch / 2) / rowPitch / rowsPerPage, lastPage());
}

int Paging::offsetForTarget(int target, int offset, int maxOffset) const noexcept
{
    const int current = currentPage(offset, maxOffset);
    // The two markers must be resolved before the clamp, which would turn them into page 0, as it
    // does noPage.
    if (target == previousPage)
        target = current - 1;
    else if (target == nextPage)
        target = current + 1;
    target = std::clamp(target, 0, lastPage());
    return std::max(std::min(rowPitch * rowsPerPage * target, maxOffset), 0);
}

namespace {

std::vector<PagerItem> pagerItems(const Paging& paging, int current, int window)
{
    std::vector<int> pages{0, paging.lastPage()};
    for (int page = current - window; page <= current + window; ++page)
        pages.push_back(page);
    std::erase_if(pages, [&](int page) { return page < 0 || page >= paging.pageCount; });
    std::sort(pages.begin(), pages.end());
    // Near either end the window overlaps the first or last page, and unique() drops only
    // neighbouring duplicates, hence the sort. Page 5 of 10 with window 1 leaves 0, 4, 5, 6, 9.
    pages.erase(std::unique(pages.begin(), pages.end()), pages.end());

    std::vector<PagerItem> items{{juce::String::fromUTF8("\u2039"), previousPage}};
    int previous = -1;
    for (const int page : pages) {
        if (previous >= 0 && page != previous + 1)
            items.push_back({juce::String::fromUTF8("\u2026"), noPage});
        items.push_back({juce::String(page + 1), page, page == current});
        previous = page;
    }
    items.push_back({juce::String::fromUTF8("\u203a"), nextPage});
    return items;
}

} // namespace

std::vector<PagerItem> layOutPager(const Paging& paging, int current, int paneWidth, int paneHeight)
{
    std::vector<PagerItem> items;
    std::vector<int> widths;
    int total = 0;
    for (int window = pagerWindow; window >= 0; --window) {
        items = pagerItems(paging, current, window);
        widths.clear();
        // Starts one gap short, since n items have n - 1 gaps between them.
        total = -pagerGap;
        for (const auto& item : items) {
            widths.push_back(
                std::max(pagerLeastItemWidth, textWidthCeil(item.text, type::buttonSmall) + pagerItemPadding));
            total += widths.back() + pagerGap;
        }
        if (total <= paneWidth - 2 * sideMargin)
            break;
    }

    // If even window 0 is too wide, its items are kept and run on to the right from the side
    // margin.
    int x = std::max(sideMargin, (paneWidth - total) / 2);
    for (std::size_t i = 0; i < items.size(); ++i) {
        items[i].area = {x, paneHeight - 31, widths[i], pagerItemHeight};
        x += widths[i] + pagerGap;
    }
    return items;
}

} // namespace bt6::ui::library
