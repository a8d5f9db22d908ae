/*
 * Computes the pane's fixed zones and divides each row and the header strip into columns. Row
 * columns are cut from the right end inwards and the name takes what is left, so the order of the
 * cuts is the layout itself. Rows and header share the column widths, including one measured date
 * width.
 */
#include "ui/library/browse/PaneLayout.h"

#include "platform/PathText.h"
#include "ui/widgets/theme/TypeSpec.h"

#include <algorithm>

namespace bt6::ui::library::browse {
namespace {

constexpr int sizeColumn = 64, fourthColumn = 52, compactMatchColumn = 44, compactChevron = 14;
constexpr int sidebarWidth = 168, sidebarShare = 174;

/// Cuts `width` (or what is left) off the right end of the span.
juce::Rectangle<int> cutRight(juce::Rectangle<int>& span, int width)
{
    return span.removeFromRight(std::min(width, span.getWidth()));
}

} // namespace

PaneZones paneZones(int paneWidth, int paneHeight, bool compact)
{
    PaneZones zones;
    // The 12 is a 6 px margin on each side; the 78 is listTop plus 6 px at the bottom. A 500 by
    // 400 pane leaves 488 by 322.
    zones.innerWidth = std::max(0, paneWidth - 12);
    zones.listHeight = std::max(0, paneHeight - 78);
    const int w = zones.innerWidth, l = zones.listHeight;
    zones.toolbar = {6, 4, w, 32};
    zones.crumbBar = {6, 36, w, 30};
    if (compact) {
        zones.list = {6, listTop, w, l};
    } else {
        // The share is the sidebar's 168 px and a 6 px gap. Limiting it to the inner width keeps
        // the list from getting a negative width in a narrow pane.
        const int side = std::min(w, sidebarShare);
        zones.sidebar = {6, listTop, sidebarWidth, l};
        zones.list = {6 + side, listTop, w - side, l};
    }
    return zones;
}

juce::Rectangle<int> navButtonBounds(int index)
{
    return {8 + 30 * index, 4, 26, 28};
}

int headerInset(bool compact)
{
    return compact ? 0 : headerStripHeight;
}

int dateColumnWidth()
{
    // Measured on the first call and kept for the life of the program.
    static const int width = textWidthCeil("0000-00-00 00:00", type::small) + 16;
    return width;
}

juce::String typePillText(const Entry& entry)
{
    return entry.isFolder() ? juce::String() : juce::String(fs::lowerExtension(entry.name)).toUpperCase();
}

RowColumns rowColumns(const Entry& entry, int rowTop, int listWidth, RowLayoutFlags flags)
{
    RowColumns columns;
    const int usable = std::max(0, listWidth - 28);
    columns.icon = {14, rowTop, std::min(20, usable), rowHeight};
    // The span ends 14 px before the list's right edge: at a width of 300 it runs from 42 to 286.
    // With a compact match column that leaves 242 to 286 for the match and 42 to 234 for the name.
    juce::Rectangle<int> span{42, rowTop, std::max(0, listWidth - 56), rowHeight};
    if (entry.isFolder()) {
        if (flags.compact) {
            columns.chevron = cutRight(span, compactChevron);
        } else {
            // Folders show no size, but its room is still cut away so that their dates line up
            // with those of files.
            cutRight(span, sizeColumn);
            columns.date = cutRight(span, dateColumnWidth());
            cutRight(span, 4);
            columns.chevron = cutRight(span, fourthColumn);
            cutRight(span, 8);
        }
    } else if (flags.compact) {
        const int fourth = flags.matchColumn ? compactMatchColumn : textWidthCeil(typePillText(entry), type::chip) + 12;
        columns.fourth = cutRight(span, fourth);
        cutRight(span, 8);
        // Only the compact layout reserves this column; in the full one paintRow writes the word
        // in the date column.
        if (entry.missing) {
            columns.missing = cutRight(span, textWidthCeil("Missing", type::small));
            cutRight(span, 8);
        }
    } else {
        columns.size = cutRight(span, sizeColumn);
        columns.date = cutRight(span, dateColumnWidth());
        cutRight(span, 4);
        columns.fourth = cutRight(span, fourthColumn);
        cutRight(span, 8);
    }
    columns.name = span;
    return columns;
}

HeaderCells headerCells(int top, int listWidth)
{
    const int size = std::min(listWidth - 20, sizeColumn);
    const int left0 = listWidth - size - 20;
    const int modified = std::min(left0, dateColumnWidth());
    const int left1 = left0 - modified;
    const int fourth = std::min(left1, fourthColumn);
    const int left2 = left1 - fourth;
    // Each cell starts 10 px right of its computed edge. The name starts at 38, so taking 28 off
    // its width makes it end where the fourth cell begins.
    return {.name = {38, top, std::max(0, left2 - 28), 20},
            .fourth = {left2 + 10, top, fourth, 20},
            .modified = {left1 + 10, top, modified, 20},
            .size = {left0 + 10, top, size, 20}};
}

} // namespace bt6::ui::library::browse
