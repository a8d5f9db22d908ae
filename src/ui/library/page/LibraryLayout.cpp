/*
 * Cuts the page's bounds into rectangles for one request, without touching a component.
 * LibraryLayout::of trims the margins and then takes strips off the top of one shrinking area:
 * live note, header or chips, banners, search row. What is left goes to the community or to the
 * map and list panes. The take helpers shrink the rectangle they are given, so the order of the
 * calls decides who lies where and who still finds room. Strip heights are capped to the room
 * left.
 */
#include "ui/library/page/LibraryLayout.h"

#include <algorithm>
#include <cmath>

namespace bt6::ui::library {
namespace {

constexpr int sideMargin = 18, topMargin = 16, bottomMargin = 14, compactMargin = 16;
constexpr int stackGap = 12, toggleGap = 7, buttonGap = 7, trailingGap = 12, compactTrailingGap = 7;
constexpr int chipsGap = 28, compactGap = 12, paneGap = 12, categoryGap = 8;
constexpr int standardLeftSlack = 76, compactLeftSlack = 200, compactChipsSlack = 12;
constexpr int loadedLineMostWidth = 360, loadedLineSearchSlack = 212, loadedLineLeastSlack = 48;

using Rect = juce::Rectangle<int>;

/// Takes `height` from the top of `area`, and the gap after it.
Rect takeStacked(Rect& area, int height)
{
    const auto item = area.removeFromTop(std::min(height, area.getHeight()));
    area.removeFromTop(std::min(stackGap, area.getHeight()));
    return item;
}

Rect takeRight(Rect& row, int width)
{
    return row.removeFromRight(std::clamp(width, 0, row.getWidth()));
}
Rect takeLeft(Rect& row, int width)
{
    return row.removeFromLeft(std::clamp(width, 0, row.getWidth()));
}

/// NEW QUB and EDIT QUB go together or not at all.
void placeButtons(LibraryLayout& layout, const LibraryLayout::Request& request, Rect& row, int leftMinimum)
{
    const int trailing = request.compact ? compactTrailingGap : trailingGap;
    const int needed = request.editQubWidth + buttonGap + request.newQubWidth + trailing;
    // A button without a width rules out both. Widths of 80 and 90 with the standard gap need 80 +
    // 7 + 90 + 12 = 189, so a leftMinimum of 300 asks for a row of at least 489. Returning here
    // leaves the row at its full width.
    if (request.editQubWidth <= 0 || request.newQubWidth <= 0 || row.getWidth() - needed < leftMinimum)
        return;
    // NEW QUB is taken first, so it ends up at the right edge with EDIT QUB to its left.
    layout.newQub = takeRight(row, request.newQubWidth);
    takeRight(row, buttonGap);
    layout.editQub = takeRight(row, request.editQubWidth);
    takeRight(row, trailing);
    layout.showsButtons = true;
}

void layOutStandardHeader(LibraryLayout& layout, const LibraryLayout::Request& request, Rect row, int chips)
{
    placeButtons(layout, request, row, request.sampleLabelWidth + chips + standardLeftSlack);
    if (request.stemChips)
        layout.stemChips = takeLeft(row, request.stemChipsWidth);
    takeLeft(row, chipsGap);
    layout.loadedLine = row;
    layout.showsLoadedLine = true;
}

void layOutCompactHeader(LibraryLayout& layout, const LibraryLayout::Request& request, Rect row, int chips)
{
    // The search row shares this row when compact, so its minimum width counts towards what the
    // buttons must leave.
    placeButtons(layout, request, row,
                 request.searchRowMinWidth + (request.stemChips ? chips + compactChipsSlack : 0) + compactLeftSlack);
    if (request.stemChips) {
        const auto slot = takeLeft(row, request.stemChipsWidth);
        const int width = std::min(request.stemChipsWidth, row.getWidth());
        layout.stemChips = slot.withSizeKeepingCentre(width, LibraryLayout::rowHeight);
        takeLeft(row, compactGap);
    }
    if (request.loadedSample) {
        const int rest = row.getWidth();
        // The smallest of five limits wins. With rest 900, a natural width of 400 and a search
        // minimum of 200, they are 400, 360, 300, 488 and 900: the line gets 300 and the search
        // row 900 - 300 - 12 = 588.
        const int width = std::min({request.loadedNaturalWidth, loadedLineMostWidth, rest / 3,
                                    rest - request.searchRowMinWidth - loadedLineSearchSlack, rest});
        // Below the label's width plus 48 pixels the line is left out, nothing is taken, and the
        // search row keeps the room.
        if (width >= 1 && width >= request.sampleLabelWidth + loadedLineLeastSlack) {
            layout.loadedLine = takeLeft(row, width);
            layout.showsLoadedLine = true;
            takeLeft(row, compactGap);
        }
    }
    layout.searchRow = row;
}

void layOutHeader(LibraryLayout& layout, const LibraryLayout::Request& request, Rect row)
{
    layout.showsHeader = true;
    layout.autoPreview = takeRight(row, LibraryLayout::rowHeight);
    takeRight(row, toggleGap);
    const int chips = request.stemChips ? std::min(request.stemChipsWidth, row.getWidth()) : 0;
    if (request.compact)
        layOutCompactHeader(layout, request, row, chips);
    else
        layOutStandardHeader(layout, request, row, chips);
}

void layOutPanes(LibraryLayout& layout, const LibraryLayout::Request& request, Rect area)
{
    const int width = area.getWidth();
    if (request.browser) {
        // Two fifths of the width, at least 336, but at most half: 1000 gives 400, 700 gives 336,
        // and 600 gives 300 because the half wins over the minimum.
        const int browserWidth = std::min(
            std::max(static_cast<int>(std::lround(0.4 * width)), LibraryLayout::fileBrowserLeastWidth), width / 2);
        layout.fileBrowser = takeRight(area, browserWidth);
        takeRight(area, paneGap);
        layout.browseMap = area;
        return;
    }
    const int column = std::min(width, LibraryLayout::rightColumnWidth);
    // At width 1000 the map gets 1000 - 336 - 12 = 652; at 336 or less the column takes everything
    // and the map's width is 0.
    layout.matchMap = area.withWidth(std::max(0, width - column - paneGap));
    auto right = area.removeFromRight(column);
    layout.category = right.removeFromTop(std::min(LibraryLayout::rowHeight, right.getHeight()))
                          .withSizeKeepingCentre(std::min(request.categoryWidth, column),
                                                 std::min(LibraryLayout::rowHeight, right.getHeight()));
    right.removeFromTop(std::min(categoryGap, right.getHeight()));
    layout.rankedList = right;
}

// Widens the area by 6 pixels left, right and below, into the page margins; the top stays clear of
// the strips above.
Rect grownForCommunity(Rect area)
{
    return {area.getX() - 6, area.getY(), area.getWidth() + 12, area.getHeight() + 6};
}

} // namespace

LibraryLayout LibraryLayout::of(const Request& request)
{
    LibraryLayout layout;
    auto area = request.compact ? request.bounds.reduced(compactMargin)
                                : request.bounds.withTrimmedLeft(sideMargin)
                                      .withTrimmedRight(sideMargin)
                                      .withTrimmedTop(topMargin)
                                      .withTrimmedBottom(bottomMargin);
    area.setSize(std::max(0, area.getWidth()), std::max(0, area.getHeight()));

    layout.showsLiveNote = request.liveNote && !request.fullPage;
    if (layout.showsLiveNote)
        layout.liveNote = takeStacked(area, liveNoteHeight);

    if (request.fullPage) {
        if (request.stemChips)
            layout.stemChips = takeStacked(area, rowHeight);
    } else {
        layOutHeader(layout, request, takeStacked(area, rowHeight));
    }

    if (request.includedBanner)
        layout.includedBanner = takeStacked(area, request.includedBannerHeight);
    if (request.importBanner)
        layout.importBanner = takeStacked(area, importBannerHeight);
    // In compact form the header has already set the search row.
    if (!request.fullPage && !request.compact)
        layout.searchRow = takeStacked(area, rowHeight);

    if (request.fullPage || request.community)
        layout.community = grownForCommunity(area);
    else
        layOutPanes(layout, request, area);
    return layout;
}

} // namespace bt6::ui::library
