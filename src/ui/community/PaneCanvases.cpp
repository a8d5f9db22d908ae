/*
 * Draws the community pane's scrolling surfaces and turns pointer events into calls on the pane or
 * its model. A canvas paint fills the shared record of button boxes, and a later press goes to the
 * pane, which is told the point and nothing else. Hover runs through the virtual item lookup, so
 * grid and list share one repaint rule while finding their items differently. The rail and the
 * column heads act on the model themselves and then call afterNavigation().
 */
#include "ui/community/PaneCanvases.h"

#include "ui/community/CommunityPane.h"
#include "ui/community/GridPainter.h"
#include "ui/community/ServiceState.h"
#include "ui/widgets/theme/Paint.h"

#include <algorithm>

namespace bt6::ui::community {
namespace {

using logic::CommunityPage;
using logic::LoadState;

constexpr TypeSpec offlineType = type::bodySmall;

} // namespace

ScrollView::ScrollView()
{
    // Vertical bar when needed, no horizontal bar, and no scrolling along an axis whose bar is
    // absent.
    setScrollBarsShown(true, false, false, false);
    setScrollBarThickness(barWidth);
}

ScrollView::~ScrollView() = default;

void ScrollView::visibleAreaChanged(const juce::Rectangle<int>&)
{
    // Calling an empty std::function throws, so an unset callback is skipped.
    if (onScrolled)
        onScrolled();
}

void PaneCanvas::mouseMove(const juce::MouseEvent& event)
{
    setHovered(itemAt(event.getPosition()));
}

void PaneCanvas::mouseExit(const juce::MouseEvent&)
{
    setHovered(-1);
}

void PaneCanvas::setHovered(int index)
{
    // Moves within one item cost no repaint; crossing to another item, or to none, does.
    if (index != hovered) {
        hovered = index;
        repaint();
    }
}

void GridCanvas::paint(juce::Graphics& g)
{
    // Cleared up front because each path below fills at most one box; a button that is no longer
    // drawn must not keep its old one.
    painted = {};
    const auto& catalog = pane.model();
    const auto& grid = pane.gridLayout();
    const int W = getWidth(), H = getHeight();
    const bool collectionPage = catalog.page == CommunityPage::Collection;
    const bool home = !collectionPage && catalog.isUnfiltered();
    const auto state = collectionPage ? catalog.collection().state() : catalog.listLoadState();
    const auto clip = g.getClipBounds();
    auto paintCards = [&] {
        paintSectionHeads(g, grid, W);
        for (std::size_t i = 0; i < grid.cards.size(); ++i)
            if (grid.cards[i].bounds.intersects(clip))
                paintCard(g, catalog, grid.cards[i], static_cast<int>(i) == hovered, pane.playingPreviewKey());
    };
    if (state != LoadState::Loaded) {
        if (home && !grid.cards.empty())
            paintCards();
        // The state takes what is left below the cards: with H = 500 and b = 300 it gets 200
        // pixels, and with b = 520 the height is held at 0.
        const int b = grid.lastCardBottom();
        painted.retry = paintServiceState(g, state, {0, b, W, std::max(0, H - b)});
        return;
    }
    if (collectionPage || !catalog.isPageEmpty()) {
        paintCards();
        if (!home && !collectionPage && catalog.listState == LoadState::Offline && !grid.cards.empty())
            paintText(
                g, juce::String::fromUTF8("You\xe2\x80\x99re offline. Scroll again once you\xe2\x80\x99re connected."),
                offlineType, ThemeColour::textMuted, {18, grid.lastCardBottom() + 4, W - 36, 20},
                juce::Justification::centred, Overflow::Ellipsis);
        return;
    }
    painted.share = paintShareCard(g, catalog, {0, 0, W, H}, pane.hooks().sharing != nullptr);
}

void GridCanvas::mouseDown(const juce::MouseEvent& event)
{
    pane.gridClick(event.getPosition());
}

int GridCanvas::itemAt(juce::Point<int> point) const
{
    return pane.gridLayout().cardAt(point);
}

void ListCanvas::paint(juce::Graphics& g)
{
    painted = paintList(g, pane.model(), getLocalBounds(), hovered, pane.playingPreviewKey(),
                        pane.hooks().sharing != nullptr);
}

void ListCanvas::mouseDown(const juce::MouseEvent& event)
{
    pane.listClick(event.getPosition());
}

int ListCanvas::itemAt(juce::Point<int> point) const
{
    // Integer division rounds towards zero, so y = -10 would land on row 0 without the test. For y
    // = 100 the row is 100 / 46 = 2, which counts as none if two ids are shown.
    const int row = point.y < 0 ? -1 : point.y / listRowHeight;
    return row < static_cast<int>(pane.model().shownIds.size()) ? row : -1;
}

RailView::RailView(CommunityPane& owner) : pane(owner) {}

void RailView::paint(juce::Graphics& g)
{
    layout = paintRail(g, pane.model(), getLocalBounds());
}

void RailView::mouseDown(const juce::MouseEvent& event)
{
    const auto* row = layout.rowAt(event.getPosition());
    if (row == nullptr)
        return;
    const auto id = row->id;
    pane.model().openCollection(id);
    pane.afterNavigation();
}

ListHeaderView::ListHeaderView(CommunityPane& owner) : pane(owner) {}

void ListHeaderView::paint(juce::Graphics& g)
{
    paintListHeader(g, pane.model(), getLocalBounds());
}

void ListHeaderView::mouseDown(const juce::MouseEvent& event)
{
    const int key = listHeadSortAt(getLocalBounds(), event.getPosition().x);
    // A key of -1 must be stopped before the cast, which would turn it into 255.
    if (key >= 0 && pane.model().setSort(static_cast<std::uint8_t>(key)))
        pane.afterNavigation();
}

} // namespace bt6::ui::community
