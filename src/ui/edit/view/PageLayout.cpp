/*
 * Cuts the editor's bounds into rail, pane, header, hit bar and wave column by slicing strips off
 * one shrinking rectangle. Each cut works on what the earlier ones left, so their order decides
 * who gets the room when it is short, and the wave column takes the remainder.
 */
#include "ui/edit/view/PageLayout.h"

namespace bt6::ui::edit {
namespace {

using Rect = juce::Rectangle<int>;

constexpr int railWidth = 296, compactRailWidth = 588;
constexpr int paneWidth = 296, roomyPaneWidth = 350, widePaneWidth = 660;
constexpr int leastWidthForWidePane = 2338;
constexpr int headerHeight = 34;
constexpr int leftMargin = 10, paneGap = 18, gap = 12;

// Takes 66 pixels off the area when there is room: a bar 48 high, 6 below it and a gap of 12
// above.
Rect takeHitBar(Rect& area)
{
    auto bar = area.removeFromBottom(54);
    bar.removeFromBottom(6);
    area.removeFromBottom(gap);
    return bar;
}

/// Leaves the centre column in `area`.
void takePane(PageLayout& layout, Rect& area, int width)
{
    layout.pane = area.removeFromLeft(width);
    // The card is 14 narrower and 6 lower than its pane: a pane of 296 by 400 gives a card of 282
    // by 394. An absent pane keeps an empty card, since the added 12 would otherwise give it a
    // size.
    if (!layout.pane.isEmpty())
        layout.paneCard = {layout.pane.getX() + leftMargin, layout.pane.getY() + 6,
                           std::max(0, layout.pane.getWidth() - 26) + 12, std::max(0, layout.pane.getHeight() - 18) + 12};
    area.removeFromLeft(width > 0 ? paneGap : leftMargin);
    area.removeFromRight(gap);
}

PageLayout standardLayout(const PageLayout::Request& request)
{
    PageLayout layout;
    auto area = request.bounds;
    layout.rail = area.removeFromRight(railWidth);

    layout.hitBar = takeHitBar(area);
    layout.hitBar.removeFromLeft(leftMargin);
    layout.hitBar.removeFromRight(gap);

    takePane(layout, area, request.hasPane ? paneWidth : 0);
    area.removeFromTop(32);
    layout.header = area.removeFromTop(headerHeight);
    area.removeFromTop(gap);
    layout.waveColumn = area;
    return layout;
}

PageLayout compactLayout(const PageLayout::Request& request)
{
    constexpr int inlineBarGap = 7;

    PageLayout layout;
    auto area = request.bounds;
    // Measured before the rail is cut off. At 2338 the rail leaves 1750, and the wide pane with
    // its gaps leaves 1060 for the centre column.
    const bool widePane = request.paneMapOpen && area.getWidth() >= leastWidthForWidePane;
    layout.paneMode = widePane ? PaneMode::Wide : PaneMode::Roomy;
    layout.rail = area.removeFromRight(compactRailWidth);
    takePane(layout, area, !request.hasPane ? 0 : widePane ? widePaneWidth : roomyPaneWidth);

    area.removeFromTop(10);
    layout.header = area.removeFromTop(headerHeight);
    // A width of zero for either part rules the inline bar out. A bar of 500 with readouts of 300
    // needs a column of at least 807, counting the gap of 7.
    layout.inlineHitBar = request.hitBarWidth > 0 && request.readoutsWidth > 0 &&
                          area.getWidth() >= request.hitBarWidth + inlineBarGap + request.readoutsWidth;
    if (layout.inlineHitBar) {
        layout.hitBar = layout.header.removeFromLeft(request.hitBarWidth);
        layout.header.removeFromLeft(inlineBarGap);
        area.removeFromBottom(6);
    } else {
        layout.hitBar = takeHitBar(area);
    }
    area.removeFromTop(layout.inlineHitBar ? 10 : gap);
    layout.waveColumn = area;
    return layout;
}

} // namespace

PageLayout PageLayout::of(const Request& request)
{
    return request.compact ? compactLayout(request) : standardLayout(request);
}

} // namespace bt6::ui::edit
