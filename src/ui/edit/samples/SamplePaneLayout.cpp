/*
 * Computes the bounds of the pane's controls from a size, a mode and measured widths, without
 * touching a component. Space is handed out through take, which lowers what remains, so the order
 * of the calls sets who keeps room when the pane is small. The header and toggle rows come first,
 * then the maps and the list column, which stands at the right in Wide mode and below the maps
 * otherwise.
 */
#include "ui/edit/samples/SamplePaneLayout.h"

#include <algorithm>

namespace bt6::ui::edit {
namespace {

constexpr int left = 16, top = 12, rightMargin = 10, bottomMargin = 6;
constexpr int sideColumnWidth = 296, sideColumnGap = 14, gap = 6, rowHeight = 28, disclosureHeight = 24;
constexpr int toggleSide = 24, searchRowSpan = 34, searchHeight = 28, searchInset = 16, listGap = 8, mapGap = 8;
constexpr int mostMapHeight = 172, roomyMapSlack = 244, roomyPlainMapSlack = 174, standardMapSlack = 104;
constexpr int disclosurePadding = 20, categorySlack = 4;

using Rect = juce::Rectangle<int>;

/// Takes min(wanted, what is left) from `rest`.
int take(int& rest, int wanted)
{
    // With 10 left and 28 wanted this returns 10 and leaves 0; a negative wish takes nothing, so
    // rest never grows.
    const int taken = std::clamp(wanted, 0, std::max(rest, 0));
    rest -= taken;
    return taken;
}

/// The search box and file browser, and the category radio above the ranked list, share one column; the banner,
/// while it shows, heads it.
void layOutColumn(SamplePaneLayout& layout, Rect column, const SamplePaneLayout::Request& request)
{
    if (request.bannerHeightFor) {
        int rest = column.getHeight();
        // In a column 100 high, a banner of 60 and its gap of 6 leave 34 for the rest.
        const int bannerHeight = take(rest, request.bannerHeightFor(column.getWidth()));
        layout.banner = column.withHeight(bannerHeight);
        column = column.withTrimmedTop(bannerHeight + take(rest, gap));
    }
    const int categoryWidth = request.categoryWidth;
    const int span = std::min(column.getHeight(), searchRowSpan);
    const int searchWidth = std::max(0, column.getWidth() - searchInset);
    layout.searchBox = Rect(column.getX() + (column.getWidth() - searchWidth) / 2,
                            column.getY() + (span - searchHeight) / 2, searchWidth, searchHeight);
    layout.fileBrowser = column.withTrimmedTop(span);

    int rest = column.getHeight();
    const int categoryHeight = take(rest, rowHeight);
    // The radio may run up to 4 pixels past the column before it is cut.
    layout.category = {column.getX(), column.getY(),
                       std::min(categoryWidth, std::max(0, column.getWidth() + categorySlack)), categoryHeight};
    const int between = take(rest, listGap);
    layout.rankedList = {column.getX(), column.getY() + categoryHeight + between, column.getWidth(), rest};
}

} // namespace

int SamplePaneLayout::mapHeightFor(PaneMode mode, int bodyHeight, bool mapOpen, bool rankedSearchRow)
{
    if (!mapOpen)
        return 0;
    // The slack is kept for what lies below the map. A body of 300 gives 56 in Roomy with a search
    // row, 126 without, and in Standard 196, capped to 172.
    const int slack =
        mode == PaneMode::Roomy ? (rankedSearchRow ? roomyMapSlack : roomyPlainMapSlack) : standardMapSlack;
    return std::clamp(bodyHeight - slack, 0, mostMapHeight);
}

SamplePaneLayout SamplePaneLayout::of(const Request& request)
{
    SamplePaneLayout layout;
    int width = std::max(0, std::max(0, request.width - left) - rightMargin);
    int height = std::max(0, std::max(0, request.height - top) - bottomMargin);
    const bool wide = request.mode == PaneMode::Wide;

    Rect side;
    if (wide) {
        // A pane 800 wide has 774 usable: the column takes 296 and starts at 16 + 478 = 494. The
        // gap is taken afterwards and leaves 464.
        const int sideWidth = take(width, sideColumnWidth);
        side = {left + width, top, sideWidth, height};
        take(width, sideColumnGap);
    }

    int y = top;
    const int header = take(height, rowHeight);
    {
        int rest = width;
        const int editWidth = take(rest, request.editQubWidth);
        if (editWidth > 0) {
            layout.editQub = {left + width - editWidth, y, editWidth, header};
            take(rest, gap);
        }
        // The tabs shrink first, so that the square favourites chip and its gap still fit.
        const int tabsWidth = take(rest, std::min(request.tabsWidth, std::max(0, rest - header - gap)));
        layout.tabs = {left, y, tabsWidth, header};
        take(rest, gap);
        layout.favourites = {left + tabsWidth + gap, y, take(rest, header), header};
    }
    y += header;

    y += take(height, gap);
    const int row = take(height, disclosureHeight);
    {
        int rest = width;
        const int centreY = y + (row - toggleSide) / 2;
        // Filled from the right, so the disclosure gets what the toggles leave. A toggle keeps its
        // full size, centred on its slot even when the slot is narrower.
        const int previewSlot = take(rest, toggleSide);
        layout.autoPreview = {left + rest + (previewSlot - toggleSide) / 2, centreY, toggleSide, toggleSide};
        take(rest, gap);
        const int heatmapSlot = take(rest, toggleSide);
        layout.heatmap = {left + rest + (heatmapSlot - toggleSide) / 2, centreY, toggleSide, toggleSide};
        take(rest, gap);
        layout.disclosure = {left, y, take(rest, request.disclosureTextWidth + disclosurePadding), row};
    }
    y += row;
    y += take(height, gap);

    if (wide) {
        layout.maps = {left, y, width, height};
        layOutColumn(layout, side, request);
        return layout;
    }

    const int mapHeight = mapHeightFor(request.mode, height, request.mapOpen, request.rankedSearchRow);
    const int maps = take(height, mapHeight);
    layout.maps = {left, y, width, maps};
    y += maps;
    // A closed map takes no gap either, so the column moves up by both.
    if (mapHeight > 0)
        y += take(height, mapGap);
    layOutColumn(layout, {left, y, width, height}, request);
    return layout;
}

} // namespace bt6::ui::edit
