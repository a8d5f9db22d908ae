// The pane's grid, list and rail components, and the actions that their clicks and the toolbar start.
#include "ui/community/CommunityPane.h"

#include "ui/community/GridPainter.h"
#include "ui/community/PaneMenus.h"
#include "ui/community/ServiceState.h"
#include "ui/widgets/services/EditorRoot.h"
#include "ui/widgets/theme/Paint.h"

#include <algorithm>

namespace bt6::ui::community {
namespace {

using logic::CommunityPage;
using logic::LoadState;

constexpr TypeSpec offlineType = type::bodySmall;

} // namespace

// Components.

void CommunityPane::Canvas::mouseMove(const juce::MouseEvent& event)
{
    setHovered(itemAt(event.getPosition()));
}

void CommunityPane::Canvas::mouseExit(const juce::MouseEvent&)
{
    setHovered(-1);
}

void CommunityPane::Canvas::setHovered(int index)
{
    // The index is kept between events, so the canvas is redrawn when the pointer enters another
    // item or leaves them all, not at every move.
    if (index != hovered) {
        hovered = index;
        repaint();
    }
}

void CommunityPane::GridCanvas::paint(juce::Graphics& g)
{
    pane.paintGrid(g);
}

void CommunityPane::GridCanvas::mouseDown(const juce::MouseEvent& event)
{
    pane.gridClick(event.getPosition());
}

int CommunityPane::GridCanvas::itemAt(juce::Point<int> point) const
{
    return pane.grid.cardAt(point);
}

CommunityPane::Rail::Rail(CommunityPane& owner) : pane(owner) {}

void CommunityPane::Rail::paint(juce::Graphics& g)
{
    // The layout is replaced at every paint and read by mouseDown, so a press is tested against
    // the rows as last drawn.
    pane.railLayout = paintRail(g, pane.catalog, getLocalBounds());
}

void CommunityPane::Rail::mouseDown(const juce::MouseEvent& event)
{
    const auto* row = pane.railLayout.rowAt(event.getPosition());
    if (row == nullptr)
        return;
    // Copied out so that the calls below do not depend on the row pointer staying valid while the
    // page changes.
    const auto id = row->id;
    pane.catalog.openCollection(id);
    pane.afterNavigation();
}

CommunityPane::ListHeader::ListHeader(CommunityPane& owner) : pane(owner) {}

void CommunityPane::ListHeader::paint(juce::Graphics& g)
{
    paintListHeader(g, pane.catalog, getLocalBounds());
}

void CommunityPane::ListHeader::mouseDown(const juce::MouseEvent& event)
{
    const int key = listHeadSortAt(getLocalBounds(), event.getPosition().x);
    // The view is refreshed when setSort() returns true; a press outside the labelled columns
    // gives -1 and stops at the first test.
    if (key >= 0 && pane.catalog.setSort(static_cast<std::uint8_t>(key)))
        pane.afterNavigation();
}

void CommunityPane::ListCanvas::paint(juce::Graphics& g)
{
    const auto boxes =
        paintList(g, pane.catalog, getLocalBounds(), hovered, pane.previewKey, pane.outward.sharing != nullptr);
    // Both boxes are stored even when empty, which wipes whatever the grid or an earlier paint
    // left in them.
    pane.retryBox = boxes.retry;
    pane.shareCardBox = boxes.share;
}

void CommunityPane::ListCanvas::mouseDown(const juce::MouseEvent& event)
{
    pane.listClick(event.getPosition());
}

int CommunityPane::ListCanvas::itemAt(juce::Point<int> point) const
{
    // With 46-pixel rows, y = 45 is row 0 and y = 46 is row 1. Points above the canvas are caught
    // first, as the division would round a small negative y to row 0, and points past the last id
    // give -1.
    const int row = point.y < 0 ? -1 : point.y / listRowHeight;
    return row < static_cast<int>(pane.catalog.shownIds.size()) ? row : -1;
}

// Grid.

void CommunityPane::paintGrid(juce::Graphics& g)
{
    // These boxes outlive the paint and are used by the next click, so both are emptied before any
    // of the early returns below.
    retryBox = {};
    shareCardBox = {};
    const int W = gridCanvas.getWidth(), H = gridCanvas.getHeight();
    const bool collectionPage = catalog.page == CommunityPage::Collection;
    const bool home = !collectionPage && catalog.isUnfiltered();
    // A collection page has its own load state; the other pages take theirs from the list.
    const auto state = collectionPage ? catalog.collectionState : catalog.listLoadState();
    const auto clip = g.getClipBounds();
    auto paintCards = [&] {
        paintSectionHeads(g, grid, W);
        // Cards outside the clip are skipped, but the index still counts them, since it has to
        // match the one that cardAt() gave for the hover.
        for (std::size_t i = 0; i < grid.cards.size(); ++i)
            if (grid.cards[i].bounds.intersects(clip))
                paintCard(g, catalog, grid.cards[i], static_cast<int>(i) == gridCanvas.hovered, previewKey);
    };
    if (state != LoadState::Loaded) {
        // On the unfiltered home page, cards that are already laid out stay up while the list
        // loads or fails, and the state is drawn beneath them.
        if (home && !grid.cards.empty())
            paintCards();
        const int b = grid.lastCardBottom();
        retryBox = paintServiceState(g, state, {0, b, W, std::max(0, H - b)});
        return;
    }
    // An empty collection also ends here, so it does not get the share card.
    if (collectionPage || !catalog.isPageEmpty()) {
        paintCards();
        // The page counted as Loaded above, yet listState itself can be Offline. The cards then
        // stay, and this line under them takes the place of the full service card.
        if (!home && !collectionPage && catalog.listState == LoadState::Offline && !grid.cards.empty())
            paintText(
                g, juce::String::fromUTF8("You\xe2\x80\x99re offline. Scroll again once you\xe2\x80\x99re connected."),
                offlineType, ThemeColour::textMuted, {18, grid.lastCardBottom() + 4, W - 36, 20},
                juce::Justification::centred, Overflow::Ellipsis);
        return;
    }
    shareCardBox = paintShareCard(g, catalog, {0, 0, W, H}, outward.sharing != nullptr);
}

void CommunityPane::gridClick(juce::Point<int> point)
{
    applyHit(gridHitAt(grid, catalog, point, retryBox, shareCardBox));
}

void CommunityPane::listClick(juce::Point<int> point)
{
    // The width goes along because the columns are worked out from it again; it must be the
    // painted canvas's width for the hits to fall on the drawn buttons.
    applyHit(listHitAt(catalog, listCanvas.getWidth(), point, {retryBox, shareCardBox}));
}

void CommunityPane::applyHit(const GridHit& hit)
{
    using Kind = GridHit::Kind;
    // Cases that change the page end in afterNavigation(). Share, Audition and Get leave that out:
    // sharing is handed to its hook, and the other two go to their own methods.
    switch (hit.kind) {
    case Kind::Retry:
        catalog.retryFailed();
        afterNavigation();
        return;
    case Kind::Share:
        if (outward.sharing != nullptr)
            outward.sharing->shareQub();
        return;
    case Kind::SeeAllTrending:
        catalog.showAllTrending();
        afterNavigation();
        return;
    case Kind::SeeAllMatches:
        catalog.showAllMatches();
        afterNavigation();
        return;
    case Kind::Audition: togglePreview(hit.key); return;
    case Kind::Get: pressGet(hit.id, false); return;
    case Kind::Open:
        catalog.openDetail(hit.id);
        afterNavigation();
        return;
    case Kind::Nothing: return;
    }
}

// Actions.

void CommunityPane::togglePreview(const std::string& key)
{
    // A second press on the playing key stops it. The empty test matters because an empty
    // previewKey means that nothing plays, so it must not match an empty key.
    if (!previewKey.empty() && previewKey == key) {
        if (outward.previews != nullptr)
            outward.previews->stopPreview();
        previewKey.clear();
    } else {
        // Another key goes straight to playPreview() with no stopPreview() before it. The key is
        // recorded even without a preview hook, so the marking on the cards follows the press
        // either way.
        if (outward.previews != nullptr)
            outward.previews->playPreview(key);
        previewKey = key;
    }
    repaintAll();
}

void CommunityPane::pressShare(juce::Component* anchor)
{
    if (outward.sharing == nullptr)
        return;
    // Without an anchor the menu opens against the pane itself.
    auto* target = anchor != nullptr ? anchor : this;
    // The menu returns at once and answers later, when the pane may be gone or its sharing hook
    // cleared, so both are tested again inside. A dismissal gives 0 and matches neither item.
    makeShareMenu().showMenuAsync(edit::menuOptionsFor(*target), [pane = SafePointer<CommunityPane>(this)](int result) {
        if (pane == nullptr || pane->outward.sharing == nullptr)
            return;
        if (result == shareOneItem)
            pane->outward.sharing->shareQub();
        else if (result == shareFolderItem)
            pane->outward.sharing->shareFolder();
    });
}

void CommunityPane::showSortMenu()
{
    auto menu = makeSortMenu(catalog);
    // The local menu is gone by the time the user picks, so its map moves into the callback.
    // Picking the third item, for instance, looks up id 3 and applies the key stored there.
    menu.menu.showMenuAsync(edit::menuOptionsFor(sortChip),
                            [pane = SafePointer<CommunityPane>(this), keys = std::move(menu.keys)](int result) {
                                const auto it = keys.find(result);
                                if (pane != nullptr && result > 0 && it != keys.end())
                                    pane->applySortChoice(it->second);
                            });
}

void CommunityPane::showFiltersMenu()
{
    auto menu = makeFilterMenu(catalog);
    // As with the sort menu, the callback owns the map, and the pane is held weakly in case it
    // closes first. A choice of "Any" arrives as the value 0.
    menu.menu.showMenuAsync(edit::menuOptionsFor(filtersChip),
                            [pane = SafePointer<CommunityPane>(this), choices = std::move(menu.choices)](int result) {
                                const auto it = choices.find(result);
                                if (pane != nullptr && result > 0 && it != choices.end())
                                    pane->applyFilterChoice(it->second.first, it->second.second);
                            });
}

void CommunityPane::applySortChoice(std::uint8_t key)
{
    catalog.setSort(key);
    afterNavigation();
}

void CommunityPane::applyFilterChoice(logic::MinimumFilter filter, std::uint32_t value)
{
    catalog.setMinimum(filter, value);
    afterNavigation();
}

} // namespace bt6::ui::community
