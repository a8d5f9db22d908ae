/*
 * Turns mouse events on the map pane into hovers, previews, clicks, lasso selections, pans and
 * zooms. A press sets dragMode, a drag beyond the threshold makes it a lasso or a pan, and the
 * release carries out the result; hovering rests meanwhile. Hits come from MapHits with the
 * camera's current view, and the results go to the model, the camera or the owner. clickHandled
 * carries over from one release to the next, so that the second click of a pair does not repeat or
 * undo the first.
 */
#include "ui/library/map/MapInput.h"

#include "ui/library/map/MapScene.h"
#include "ui/library/model/LibraryViewModel.h"
#include "ui/widgets/displays/B6HoverName.h"
#include "ui/widgets/theme/Paint.h"

namespace bt6::ui::library {
namespace {

float distanceBetween(juce::Point<float> a, juce::Point<float> b)
{
    return a.getDistanceFrom(b);
}

} // namespace

MapInput::MapInput(juce::Component& pane, MapInputOwner& owner, LibraryViewModel& model, MapCamera& camera,
                   MapHits& hits)
    : pane(pane), owner(owner), model(model), camera(camera), hits(hits)
{
}

bool MapInput::onRandomize(juce::Point<float> p) const
{
    return owner.randomizeShown() && randomizeRect(pane.getWidth(), pane.getHeight()).toFloat().contains(p);
}

// The dot is a place in the model's community list, which may have changed since the hit was
// stored, so it is checked again at each use.
const QubEntry* MapInput::communityEntry(int dot) const
{
    const auto dots = model.communityDots();
    return dot >= 0 && dot < static_cast<int>(dots.size()) ? model.communityEntryAt(dots[static_cast<std::size_t>(dot)])
                                                           : nullptr;
}

std::optional<juce::Rectangle<float>> MapInput::lasso() const
{
    // The rectangle built from two corners is normalised, so dragging up or to the left works too.
    return lassoActive ? std::optional(juce::Rectangle<float>(lassoStart, lassoEnd)) : std::nullopt;
}

// --- Hover -----------------------------------------------------------------------------------------------------

void MapInput::clearHover()
{
    // Stops the delay as well as forgetting the pending entry, so no preview starts for a dot the
    // pointer has left.
    owner.stopPreviewDelay();
    pendingPreviewLane = pendingPreviewIndex = -1;
    hoverLane = hoverIndex = -1;
    hoverCommunity = -1;
    randomizeHovered = false;
    widgets::hideHoverNameFor(pane);
}

void MapInput::reset()
{
    clearHover();
    dragMode = Drag::None;
    lassoActive = false;
    panning = false;
}

void MapInput::mouseMove(const juce::MouseEvent& event)
{
    if (!owner.mapShown() || dragMode != Drag::None)
        return;
    const auto p = event.position;
    MapHit hit;
    // Over the button the hit stays empty, so dots beneath it do not light up.
    randomizeHovered = onRandomize(p);
    if (!randomizeHovered)
        hit = hits.at(camera.view(), p);

    // At most one kind of dot is hovered at a time: a community hover resets lane and index to -1,
    // and leaving it falls through to the library part below.
    if (hit.community != hoverCommunity) {
        hoverCommunityLane = hit.communityLane;
        hoverLane = hoverIndex = -1;
        hoverCommunity = hit.community;
        if (hoverCommunity >= 0) {
            owner.stopPreviewDelay();
            pendingPreviewLane = pendingPreviewIndex = -1;
            pane.repaint();
            updateHoverName();
            return;
        }
    }
    // Still on the same entry: a preview delay already running must not start over with each small
    // movement.
    if (hit.lane == hoverLane && hit.index == hoverIndex) {
        pane.repaint();
        return;
    }
    hoverLane = hit.lane;
    hoverIndex = hit.index;
    owner.stopPreviewDelay();
    pendingPreviewLane = pendingPreviewIndex = -1;
    const auto* entry = hits.libraryEntry(hit.lane, hit.index);
    if (entry != nullptr && owner.mouseoverPreviewsOn() && !entry->isPending()) {
        pendingPreviewLane = hit.lane;
        pendingPreviewIndex = hit.index;
        owner.startPreviewDelay();
    }
    pane.repaint();
    updateHoverName();
}

void MapInput::previewDue()
{
    const int lane = pendingPreviewLane, index = pendingPreviewIndex;
    // Cleared before the checks, so a pending preview is used up even when it is refused. It plays
    // if the pointer still rests on the same entry and no gesture has begun.
    pendingPreviewLane = pendingPreviewIndex = -1;
    if (!owner.mapShown() || lane < 0 || lane != hoverLane || index != hoverIndex || dragMode != Drag::None ||
        !owner.mouseoverPreviewsOn())
        return;
    // Looked up afresh, since the list may have changed during the delay.
    const auto* entry = hits.libraryEntry(lane, index);
    if (entry == nullptr || entry->isPending() || model.hooks.previews == nullptr)
        return;
    const QubEntry copy = *entry;
    model.hooks.previews->previewEntry(lane, copy, copy.articulationNumber());
}

void MapInput::mouseExit()
{
    clearHover();
    pane.repaint();
}

// Works the card out anew from the current view, entry and filters, so it follows the map and
// comes back empty once a library entry no longer passes the filters.
HoverCard MapInput::hoverCard()
{
    if (dragMode != Drag::None)
        return {};
    const auto current = camera.view();
    if (hoverCommunity >= 0) {
        const auto* entry = communityEntry(hoverCommunity);
        if (entry == nullptr || !entry->hasMapPoint)
            return {};
        return layoutHoverCard(*entry, hoverCommunityLane, true, current.toPane(entry->mapX, entry->mapY).toFloat(),
                               pane.getWidth(), pane.getHeight());
    }
    const auto* entry = hits.libraryEntry(hoverLane, hoverIndex);
    if (entry == nullptr || !entry->hasMapPoint || !model.passesFilters(*entry, hoverLane))
        return {};
    return layoutHoverCard(*entry, hoverLane, false, current.toPane(entry->mapX, entry->mapY).toFloat(),
                           pane.getWidth(), pane.getHeight());
}

void MapInput::updateHoverName()
{
    const auto card = hoverCard();
    if (card.nameIsCut())
        widgets::showHoverNameFor(pane, card.nameArea, card.name, card.nameFont, themeColour(ThemeColour::textStrong));
    else
        widgets::hideHoverNameFor(pane);
}

// --- Gestures --------------------------------------------------------------------------------------------------

void MapInput::mouseDown(const juce::MouseEvent& event)
{
    // Each press starts from a clean state, even if the previous gesture got no release.
    clearHover();
    dragMode = Drag::None;
    panning = false;
    lassoActive = false;
    pane.setMouseCursor(juce::MouseCursor::NormalCursor);
    pane.repaint();
    if (!owner.mapShown())
        return;

    const auto& mods = event.mods;
    if (mods.isRightButtonDown()) {
        // Ignores community dots, so the menu can open for an entry beneath a ring. dragMode stays
        // None, and the drag and release that follow do nothing.
        const auto hit = hits.libraryAt(camera.view(), event.position);
        if (hit.lane >= 0)
            owner.entryMenu(hit.lane, hit.index, event.getScreenPosition());
        return;
    }
    if (mods.isLeftButtonDown() && !mods.isMiddleButtonDown()) {
        if (onRandomize(event.position)) {
            // The button acts on the press; Used keeps the following drag from panning and the
            // release from clicking a dot beneath.
            dragMode = Drag::Used;
            model.pickRandomRow();
            owner.mapActionDone();
            return;
        }
        // Press is still undecided: it ends as a click within the threshold and as a pan beyond
        // it.
        dragMode = mods.isShiftDown() ? Drag::Lasso : Drag::Press;
    } else if (mods.isMiddleButtonDown()) {
        dragMode = Drag::MiddlePan;
    } else {
        return;
    }
    downPoint = event.position;
    pane.repaint();
}

void MapInput::mouseDrag(const juce::MouseEvent& event)
{
    if (dragMode == Drag::None || dragMode == Drag::Used)
        return;
    const auto p = event.position;
    // The threshold is tested until the gesture begins; after that, moving back near the start
    // does not end it.
    if (!lassoActive && !panning) {
        if (!(distanceBetween(p, downPoint) > dragThresholdPx))
            return;
        if (dragMode == Drag::Lasso) {
            lassoActive = true;
        } else {
            panning = true;
            // The start values are kept and each move is computed from them, so rounding errors do
            // not add up and the point grabbed stays under the pointer.
            panStartCentreX = camera.centreX;
            panStartCentreY = camera.centreY;
            panScale = camera.view().scale();
            camera.markTouched();
            pane.setMouseCursor(juce::MouseCursor::DraggingHandCursor);
        }
    }
    if (lassoActive) {
        lassoStart = downPoint;
        lassoEnd = p;
        pane.repaint();
    } else if (panning) {
        // Dragging right moves the centre left: 40 px at scale 2 lowers centreX by 20.
        camera.centreX = panStartCentreX - (p.x - downPoint.x) / panScale;
        camera.centreY = panStartCentreY - (p.y - downPoint.y) / panScale;
        pane.repaint();
        camera.syncPeer();
    }
}

void MapInput::mouseUp(const juce::MouseEvent& event)
{
    const auto mode = dragMode;
    dragMode = Drag::None;
    pane.setMouseCursor(juce::MouseCursor::NormalCursor);
    clearHover();
    // The flag is taken and cleared on each release; clickAt sets it again if this click was
    // handled too.
    const bool handled = clickHandled;
    clickHandled = false;

    if (panning) {
        panning = false;
        pane.repaint();
        return;
    }
    if (lassoActive) {
        const auto current = camera.view();
        // The corners go to map space here, and min and max put them in order for either drag
        // direction.
        const auto a = current.toMap(lassoStart.x, lassoStart.y), b = current.toMap(lassoEnd.x, lassoEnd.y);
        model.lassoSelect(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
        lassoActive = false;
        pane.repaint();
        owner.mapActionDone();
        return;
    }
    // A shift or middle press that stayed within the threshold is no click and just repaints.
    // Exactly 8 px still counts as a click.
    if (mode == Drag::Press && !(distanceBetween(event.position, downPoint) > dragThresholdPx)) {
        clickAt(event.position, event.getNumberOfClicks(), handled);
        return;
    }
    pane.repaint();
}

// Acts on a release without a drag. The first click on an entry selects it and sets clickHandled;
// the second finds firstClickHandled set, skips the action and sets the flag again, which makes
// mouseDoubleClick return early. On a community dot a first click previews and the flag stays
// clear, so the double click can open it.
void MapInput::clickAt(juce::Point<float> p, int clickCount, bool firstClickHandled)
{
    const auto hit = hits.at(camera.view(), p);
    if (clickCount >= 2 && firstClickHandled) {
        clickHandled = true;
    } else if (hit.community >= 0) {
        // The pair's double click follows this release and acts on the ring instead.
        if (clickCount >= 2)
            return notifyMapAction();
        const auto* entry = communityEntry(hit.community);
        if (entry != nullptr && model.hooks.community != nullptr && !entry->previewUrl.empty()) {
            const QubEntry copy = *entry;
            model.hooks.community->previewCommunityEntry(hit.communityLane, copy);
        }
    } else if (const auto* entry = hits.libraryEntry(hit.lane, hit.index)) {
        clickHandled = true;
        // Copied because the model calls below may change the list that the pointer reaches into.
        const QubEntry copy = *entry;
        // The group is switched before the row is looked up, so that the entry's lane is among
        // those shown when rowIndexOf is asked.
        if (!model.isLaneInShownGroup(hit.lane))
            model.setMapGroup(mapGroupOf(hit.lane));
        if (const int row = model.rowIndexOf(hit.lane, hit.index); row >= 0)
            model.clickMapRow(row);
        owner.entryClicked(hit.lane, copy);
    }
    notifyMapAction();
}

void MapInput::notifyMapAction()
{
    pane.repaint();
    owner.mapActionDone();
}

// Opens a community dot, or fits the view to the filtered dots when the empty map is hit. Library
// entries are left to the clicks.
void MapInput::mouseDoubleClick(const juce::MouseEvent& event)
{
    const auto& mods = event.mods;
    if (!mods.isLeftButtonDown() || mods.isShiftDown() || mods.isRightButtonDown() || !owner.mapShown() ||
        clickHandled)
        return;
    if (onRandomize(event.position))
        return;
    const auto hit = hits.at(camera.view(), event.position);
    if (hit.community >= 0) {
        // If the press is still open, marking it Used keeps its release from counting as a click.
        if (dragMode == Drag::Press)
            dragMode = Drag::Used;
        clearHover();
        const auto* entry = communityEntry(hit.community);
        if (entry != nullptr && model.hooks.community != nullptr && !entry->communityId.empty()) {
            const QubEntry copy = *entry;
            model.hooks.community->openCommunityEntry(hit.communityLane, copy);
        }
        return;
    }
    if (hit.lane >= 0 || hits.libraryAt(camera.view(), event.position).lane >= 0)
        return;
    if (dragMode == Drag::Press)
        dragMode = Drag::Used;
    clearHover();
    if (const auto bounds = hits.dataBounds()) {
        camera.markTouched();
        camera.setFitRect(*bounds);
    }
    pane.repaint();
}

void MapInput::mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    if (!owner.mapShown() || wheel.deltaY == 0.0f || dragMode != Drag::None)
        return;
    camera.markTouched();
    // The map point under the pointer, read before the zoom changes; the centre is later set so
    // that it stays there.
    const auto anchor = camera.view().toMap(event.position.x, event.position.y);
    const auto bounds = hits.dataBounds();
    const double fit = bounds ? camera.fitZoomFor(*bounds) : camera.zoom;
    // Widely spread dots can fit below zoom 1, so the limit goes down to that fit. Including the
    // current zoom keeps a step outwards from zooming in.
    const double lower = std::min({1.0, camera.zoom, fit});
    const double newZoom = wheelZoom(camera.zoom, wheel.deltaY, lower);
    // At either limit nothing moves, so the hover is kept.
    if (newZoom == camera.zoom)
        return;
    clearHover();
    camera.zoom = newZoom;
    const double s = camera.view().scale();
    // Solves toPane for the centre at the new scale: in a pane 1000 wide, with the pointer at x =
    // 700 and scale 2, the centre lies 100 units left of the anchor.
    camera.centreX = anchor.x - (event.position.x - pane.getWidth() / 2.0) / s;
    camera.centreY = anchor.y - (event.position.y - pane.getHeight() / 2.0) / s;
    pane.repaint();
    camera.syncPeer();
}

} // namespace bt6::ui::library
