#include "ui/library/map/MapPane.h"

#include "ui/library/feed/LibraryFeedBuilder.h"
#include "ui/library/model/LibraryViewModel.h"
#include "ui/widgets/displays/B6HoverName.h"
#include "ui/widgets/services/Accessibility.h"
#include "ui/widgets/theme/Paint.h"

#include <cmath>

namespace bt6::ui::library {
namespace {

bool isFiniteRect(const MapRect& rect)
{
    return std::isfinite(rect.width) && std::isfinite(rect.height);
}

float distanceBetween(juce::Point<float> a, juce::Point<float> b)
{
    return a.getDistanceFrom(b);
}

} // namespace

MapPane::StopButton::StopButton() : Button("Stop preview")
{
    setTitle("Stop preview");
}

void MapPane::StopButton::paintButton(juce::Graphics& g, bool highlighted, bool down)
{
    const auto bounds = getLocalBounds().toFloat();
    paintMapButtonFace(g, bounds, highlighted);
    const auto square = GlyphSquare::in(bounds);
    const float side = 9.0f * square.unit;
    g.setColour(themeColour(down ? ThemeColour::accent : highlighted ? ThemeColour::textStrong : ThemeColour::text));
    g.fillRoundedRectangle(juce::Rectangle<float>(side, side).withCentre(bounds.getCentre()), 1.5f * square.unit);
}

MapPane::MapPane(LibraryViewModel& viewModel) : model(viewModel)
{
    setName("Library map");
    setTitle("Similarity map");
    createSpeaker();
    stopButton = std::make_unique<StopButton>();
    stopButton->onClick = [this] {
        if (onStopPreview)
            onStopPreview();
        else if (model.stopPreview)
            model.stopPreview();
    };
    addAndMakeVisible(*stopButton);
}

MapPane::~MapPane()
{
    *alive = false;
    feedBuilder.reset();
    unlinkPeer();
    stopTimer();
}

std::unique_ptr<juce::AccessibilityHandler> MapPane::createAccessibilityHandler()
{
    return accessibilityFor(*this, juce::AccessibilityRole::group);
}

bool MapPane::mapShown() const noexcept
{
    return model.shared.mapReady;
}

// --- Buttons ---------------------------------------------------------------------------------------------------

void MapPane::createSpeaker()
{
    if (speakerToggle || !previewsAvailable)
        return;
    speakerToggle = std::make_unique<SpeakerToggle>("Mouseover previews", true);
    speakerToggle->onClick = [this] {
        if (onPreviewsChanged)
            onPreviewsChanged(speakerToggle->getToggleState());
        repaint();
    };
    addAndMakeVisible(*speakerToggle);
}

void MapPane::syncWithModel()
{
    fitPending = true;
    const bool shown = mapShown();
    if (speakerToggle)
        speakerToggle->setVisible(shown && previewsAvailable);
    if (heatmapToggle)
        heatmapToggle->setVisible(shown);
    if (communityToggle)
        communityToggle->setVisible(shown);
    if (!shown) {
        clearHover();
        dragMode = Drag::None;
        lassoActive = false;
        panning = false;
    }
    layoutButtons();
    repaint();
}

void MapPane::disablePreviews()
{
    if (!previewsAvailable)
        return;
    previewsAvailable = false;
    speakerToggle.reset();
    layoutButtons();
    repaint();
}

void MapPane::hideRandomize()
{
    randomizeShown = false;
    repaint();
}

void MapPane::setHeatmap(bool on)
{
    colourMode = on ? ColourMode::Heatmap : ColourMode::Groups;
    repaint();
    if (heatmapToggle)
        heatmapToggle->setToggleState(on, juce::dontSendNotification);
}

void MapPane::setHeatmapButtonShown(bool shown)
{
    if (!shown || heatmapToggle)
        return;
    heatmapToggle = std::make_unique<HeatmapToggle>("Library heatmap", colourMode == ColourMode::Heatmap);
    heatmapToggle->onClick = [this] {
        const bool on = heatmapToggle->getToggleState();
        colourMode = on ? ColourMode::Heatmap : ColourMode::Groups;
        repaint();
        heatmapToggle->setToggleState(on, juce::dontSendNotification);
        if (onHeatmapChanged)
            onHeatmapChanged(colourMode == ColourMode::Heatmap);
    };
    addAndMakeVisible(*heatmapToggle);
    layoutButtons();
    syncWithModel();
}

void MapPane::setCommunityButtonShown(bool shown)
{
    if (shown == (communityToggle != nullptr))
        return;
    if (shown) {
        communityToggle = std::make_unique<community::CommunityMapToggle>();
        communityToggle->setToggleState(communityShown, juce::dontSendNotification);
        communityToggle->onClick = [this] {
            communityShown = communityToggle->getToggleState();
            if (onCommunityChanged)
                onCommunityChanged(communityShown);
        };
        addAndMakeVisible(*communityToggle);
    } else {
        communityToggle.reset();
    }
    layoutButtons();
    syncWithModel();
}

void MapPane::layoutButtons()
{
    stopButton->setVisible(mapShown() && previewsAvailable);
    const auto layout =
        layoutMapButtons(getWidth(), {speakerToggle && speakerToggle->isVisible(), stopButton->isVisible(),
                                      heatmapToggle != nullptr, communityToggle != nullptr});
    if (speakerToggle)
        speakerToggle->setBounds(layout.speaker);
    stopButton->setBounds(layout.stop);
    if (heatmapToggle)
        heatmapToggle->setBounds(layout.heatmap);
    if (communityToggle)
        communityToggle->setBounds(layout.community);
}

void MapPane::resized()
{
    fitPending = true;
    if (fitActive)
        applyFit(fitRect);
    layoutButtons();
}

// --- Peers and fitting -----------------------------------------------------------------------------------------

void MapPane::linkPeer(MapPane& other)
{
    if (&other == this)
        return;
    unlinkPeer();
    other.unlinkPeer();
    peer = &other;
    other.peer = this;

    if (pristine && !other.pristine) {
        zoom = other.zoom;
        centreX = other.centreX;
        centreY = other.centreY;
        const bool otherFitted = other.fitActive;
        const auto otherRect = other.fitRect;
        markViewTouched();
        if (otherFitted)
            setFitRect(otherRect);
    } else if (!pristine) {
        markViewTouched();
    }
    if (fitActive)
        setFitRect(fitRect);
    else
        syncPeerView();
    repaint();
}

void MapPane::unlinkPeer()
{
    if (peer != nullptr && peer->peer.getComponent() == this)
        peer->peer = nullptr;
    peer = nullptr;
}

std::optional<MapRect> MapPane::dataBounds()
{
    model.ensureRows();
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool found = false;
    const auto include = [&](double x, double y) {
        if (!found) {
            minX = maxX = x;
            minY = maxY = y;
            found = true;
            return;
        }
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    };
    for (int lane = 0; lane < laneCount; ++lane)
        for (const auto& entry : model.lanes.shown[static_cast<std::size_t>(lane)])
            if (entry.hasMapPoint && std::isfinite(entry.mapX) && std::isfinite(entry.mapY) &&
                model.passesFilters(entry, lane))
                include(entry.mapX, entry.mapY);
    if (!found)
        return std::nullopt;
    if (const auto recorded = recordedPointOf(model))
        include(recorded->x, recorded->y);
    const MapRect rect{minX, minY, maxX - minX, maxY - minY};
    return isFiniteRect(rect) ? std::optional(rect) : std::nullopt;
}

double MapPane::fitZoomFor(const MapRect& rect) const
{
    return library::fitZoomFor(rect, getWidth(), getHeight(), compact);
}

void MapPane::applyFit(const MapRect& rect)
{
    if (getWidth() <= 0 || getHeight() <= 0)
        return;
    const double newZoom = fitZoomFor(rect);
    if (newZoom == zoom && rect.centreX() == centreX && rect.centreY() == centreY)
        return;
    zoom = newZoom;
    centreX = rect.centreX();
    centreY = rect.centreY();
    repaint();
}

void MapPane::setFitRect(const MapRect& rect)
{
    fitRect = rect;
    fitActive = true;
    applyFit(rect);
    if (peer != nullptr) {
        peer->fitRect = rect;
        peer->fitActive = true;
        peer->applyFit(rect);
    }
}

void MapPane::markViewTouched()
{
    for (auto* pane : {this, peer.getComponent()})
        if (pane != nullptr) {
            pane->pristine = false;
            pane->fitPending = false;
            pane->fitActive = false;
        }
}

void MapPane::syncPeerView()
{
    if (peer == nullptr)
        return;
    peer->zoom = zoom;
    peer->centreX = centreX;
    peer->centreY = centreY;
    peer->repaint();
}

// --- Hover -----------------------------------------------------------------------------------------------------

const QubEntry* MapPane::libraryEntry(int lane, int index) const
{
    if (!isLane(lane))
        return nullptr;
    const auto& list = model.lanes.shown[static_cast<std::size_t>(lane)];
    return index >= 0 && index < static_cast<int>(list.size()) ? &list[static_cast<std::size_t>(index)] : nullptr;
}

std::size_t MapPane::entryCount() const
{
    std::size_t count = 0;
    for (int lane = 0; lane < laneCount; ++lane)
        count += model.lanes.shown[static_cast<std::size_t>(lane)].size() +
                 model.lanes.community[static_cast<std::size_t>(lane)].size();
    return count;
}

MapPane::Hit MapPane::hitTestLibrary(juce::Point<float> p)
{
    const auto current = view();
    const auto point = current.toMap(p.x, p.y);
    const double radius = hitRadiusPx(compact) / current.scale();
    const auto packed = model.nearestMapRow(point.x, point.y, radius * radius);
    if (packed == LibraryRowRef::none)
        return {};
    const auto ref = LibraryRowRef::unpack(packed);
    return {ref.lane, ref.index};
}

MapPane::Hit MapPane::hitTest(juce::Point<float> p)
{
    auto hit = hitTestLibrary(p);
    const auto current = view();
    const double radius = hitRadiusPx(compact);
    double best = radius * radius;
    int bestDot = -1, bestLane = -1;
    const auto dots = model.communityDots();
    for (std::size_t i = 0; i < dots.size(); ++i) {
        const auto* entry = model.communityEntryAt(dots[i]);
        if (entry == nullptr || !entry->hasMapPoint)
            continue;
        const auto at = current.toPane(entry->mapX, entry->mapY);
        const double d = juce::square(at.x - p.x) + juce::square(at.y - p.y);
        if (d < best) {
            best = d;
            bestDot = static_cast<int>(i);
            bestLane = LibraryRowRef::unpack(dots[i]).lane;
        }
    }
    if (bestDot < 0)
        return hit;
    if (const auto* entry = libraryEntry(hit.lane, hit.index)) {
        const auto at = current.toPane(entry->mapX, entry->mapY);
        if (!(best < juce::square(at.x - p.x) + juce::square(at.y - p.y)))
            return hit;
    }
    return {-1, -1, bestDot, bestLane};
}

void MapPane::clearHover()
{
    stopTimer();
    pendingPreviewLane = pendingPreviewIndex = -1;
    hoverLane = hoverIndex = -1;
    hoverCommunity = -1;
    randomizeHovered = false;
    widgets::hideHoverNameFor(*this);
}

void MapPane::mouseMove(const juce::MouseEvent& event)
{
    if (!mapShown() || dragMode != Drag::None)
        return;
    const auto p = event.position;
    Hit hit;
    randomizeHovered = randomizeShown && randomizeRect(getWidth(), getHeight()).toFloat().contains(p);
    if (!randomizeHovered)
        hit = hitTest(p);

    if (hit.community != hoverCommunity) {
        hoverCommunityLane = hit.communityLane;
        hoverLane = hoverIndex = -1;
        hoverCommunity = hit.community;
        if (hoverCommunity >= 0) {
            stopTimer();
            pendingPreviewLane = pendingPreviewIndex = -1;
            repaint();
            updateHoverName();
            return;
        }
    }
    if (hit.lane == hoverLane && hit.index == hoverIndex) {
        repaint();
        return;
    }
    hoverLane = hit.lane;
    hoverIndex = hit.index;
    stopTimer();
    pendingPreviewLane = pendingPreviewIndex = -1;
    const auto* entry = libraryEntry(hit.lane, hit.index);
    if (entry != nullptr && previewsAvailable && speakerToggle && speakerToggle->getToggleState() &&
        !entry->isPending()) {
        pendingPreviewLane = hit.lane;
        pendingPreviewIndex = hit.index;
        startTimer(previewDelayMs);
    }
    repaint();
    updateHoverName();
}

void MapPane::timerCallback()
{
    stopTimer();
    const int lane = pendingPreviewLane, index = pendingPreviewIndex;
    pendingPreviewLane = pendingPreviewIndex = -1;
    if (!mapShown() || lane < 0 || lane != hoverLane || index != hoverIndex || dragMode != Drag::None ||
        !previewsAvailable || !speakerToggle || !speakerToggle->getToggleState())
        return;
    const auto* entry = libraryEntry(lane, index);
    if (entry == nullptr || entry->isPending() || !model.previewEntry)
        return;
    const QubEntry copy = *entry;
    model.previewEntry(lane, copy, copy.articulationNumber());
}

void MapPane::mouseExit(const juce::MouseEvent&)
{
    clearHover();
    repaint();
}

HoverCard MapPane::hoverCard()
{
    if (dragMode != Drag::None)
        return {};
    const auto current = view();
    if (hoverCommunity >= 0) {
        const auto dots = model.communityDots();
        if (hoverCommunity >= static_cast<int>(dots.size()))
            return {};
        const auto* entry = model.communityEntryAt(dots[static_cast<std::size_t>(hoverCommunity)]);
        if (entry == nullptr || !entry->hasMapPoint)
            return {};
        return layoutHoverCard(*entry, hoverCommunityLane, true, current.toPane(entry->mapX, entry->mapY).toFloat(),
                               getWidth(), getHeight());
    }
    const auto* entry = libraryEntry(hoverLane, hoverIndex);
    if (entry == nullptr || !entry->hasMapPoint || !model.passesFilters(*entry, hoverLane))
        return {};
    return layoutHoverCard(*entry, hoverLane, false, current.toPane(entry->mapX, entry->mapY).toFloat(), getWidth(),
                           getHeight());
}

void MapPane::updateHoverName()
{
    const auto card = hoverCard();
    if (card.nameIsCut())
        widgets::showHoverNameFor(*this, card.nameArea, card.name, card.nameFont, themeColour(ThemeColour::textStrong));
    else
        widgets::hideHoverNameFor(*this);
}

// --- Gestures --------------------------------------------------------------------------------------------------

void MapPane::mouseDown(const juce::MouseEvent& event)
{
    clearHover();
    dragMode = Drag::None;
    panning = false;
    lassoActive = false;
    setMouseCursor(juce::MouseCursor::NormalCursor);
    repaint();
    if (!mapShown())
        return;

    const auto& mods = event.mods;
    if (mods.isRightButtonDown()) {
        const auto hit = hitTestLibrary(event.position);
        if (hit.lane >= 0 && onEntryMenu)
            if (const int row = model.rowIndexOf(hit.lane, hit.index); row >= 0)
                onEntryMenu(row, event.getScreenPosition());
        return;
    }
    if (mods.isLeftButtonDown() && !mods.isMiddleButtonDown()) {
        if (randomizeShown && randomizeRect(getWidth(), getHeight()).toFloat().contains(event.position)) {
            dragMode = Drag::Used;
            model.pickRandomRow();
            if (onMapAction)
                onMapAction();
            return;
        }
        dragMode = mods.isShiftDown() ? Drag::Lasso : Drag::Press;
    } else if (mods.isMiddleButtonDown()) {
        dragMode = Drag::MiddlePan;
    } else {
        return;
    }
    downPoint = event.position;
    repaint();
}

void MapPane::mouseDrag(const juce::MouseEvent& event)
{
    if (dragMode == Drag::None || dragMode == Drag::Used)
        return;
    const auto p = event.position;
    if (!lassoActive && !panning) {
        if (!(distanceBetween(p, downPoint) > dragThresholdPx))
            return;
        if (dragMode == Drag::Lasso) {
            lassoActive = true;
        } else {
            panning = true;
            panStartCentreX = centreX;
            panStartCentreY = centreY;
            panScale = view().scale();
            markViewTouched();
            setMouseCursor(juce::MouseCursor::DraggingHandCursor);
        }
    }
    if (lassoActive) {
        lassoStart = downPoint;
        lassoEnd = p;
        repaint();
    } else if (panning) {
        centreX = panStartCentreX - (p.x - downPoint.x) / panScale;
        centreY = panStartCentreY - (p.y - downPoint.y) / panScale;
        repaint();
        syncPeerView();
    }
}

void MapPane::mouseUp(const juce::MouseEvent& event)
{
    const auto mode = dragMode;
    dragMode = Drag::None;
    setMouseCursor(juce::MouseCursor::NormalCursor);
    clearHover();
    const bool handled = clickHandled;
    clickHandled = false;

    if (panning) {
        panning = false;
        repaint();
        return;
    }
    if (lassoActive) {
        const auto current = view();
        const auto a = current.toMap(lassoStart.x, lassoStart.y), b = current.toMap(lassoEnd.x, lassoEnd.y);
        model.lassoSelect(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
        lassoActive = false;
        repaint();
        if (onMapAction)
            onMapAction();
        return;
    }
    if (mode == Drag::Press && !(distanceBetween(event.position, downPoint) > dragThresholdPx)) {
        clickAt(event.position, event.getNumberOfClicks(), handled);
        return;
    }
    repaint();
}

void MapPane::clickAt(juce::Point<float> p, int clickCount, bool firstClickHandled)
{
    const auto hit = hitTest(p);
    if (clickCount >= 2 && firstClickHandled) {
        clickHandled = true;
    } else if (hit.community >= 0) {
        // The pair's double click follows this release and acts on the ring instead.
        if (clickCount >= 2)
            return notifyMapAction();
        const auto dots = model.communityDots();
        const auto* entry = hit.community < static_cast<int>(dots.size())
                                ? model.communityEntryAt(dots[static_cast<std::size_t>(hit.community)])
                                : nullptr;
        if (entry != nullptr && model.previewCommunityEntry && !entry->previewUrl.empty()) {
            const QubEntry copy = *entry;
            model.previewCommunityEntry(hit.communityLane, copy);
        }
    } else if (const auto* entry = libraryEntry(hit.lane, hit.index)) {
        clickHandled = true;
        const QubEntry copy = *entry;
        if (!model.isLaneInShownGroup(hit.lane))
            model.setMapGroup(mapGroupOf(hit.lane));
        if (const int row = model.rowIndexOf(hit.lane, hit.index); row >= 0)
            model.clickMapRow(row);
        if (onEntryClicked)
            onEntryClicked(hit.lane, copy);
    }
    notifyMapAction();
}

void MapPane::notifyMapAction()
{
    repaint();
    if (onMapAction)
        onMapAction();
}

void MapPane::mouseDoubleClick(const juce::MouseEvent& event)
{
    const auto& mods = event.mods;
    if (!mods.isLeftButtonDown() || mods.isShiftDown() || mods.isRightButtonDown() || !mapShown() || clickHandled)
        return;
    if (randomizeShown && randomizeRect(getWidth(), getHeight()).toFloat().contains(event.position))
        return;
    const auto hit = hitTest(event.position);
    if (hit.community >= 0) {
        if (dragMode == Drag::Press)
            dragMode = Drag::Used;
        clearHover();
        const auto dots = model.communityDots();
        const auto* entry = hit.community < static_cast<int>(dots.size())
                                ? model.communityEntryAt(dots[static_cast<std::size_t>(hit.community)])
                                : nullptr;
        if (entry != nullptr && model.openCommunityEntry && !entry->communityId.empty()) {
            const QubEntry copy = *entry;
            model.openCommunityEntry(hit.communityLane, copy);
        }
        return;
    }
    if (hit.lane >= 0 || hitTestLibrary(event.position).lane >= 0)
        return;
    if (dragMode == Drag::Press)
        dragMode = Drag::Used;
    clearHover();
    if (const auto bounds = dataBounds()) {
        markViewTouched();
        setFitRect(*bounds);
    }
    repaint();
}

void MapPane::mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    if (!mapShown() || wheel.deltaY == 0.0f || dragMode != Drag::None)
        return;
    markViewTouched();
    const auto anchor = view().toMap(event.position.x, event.position.y);
    const auto bounds = dataBounds();
    const double fit = bounds ? fitZoomFor(*bounds) : zoom;
    const double lower = std::min({1.0, zoom, fit});
    const double newZoom = wheelZoom(zoom, wheel.deltaY, lower);
    if (newZoom == zoom)
        return;
    clearHover();
    zoom = newZoom;
    const double s = view().scale();
    centreX = anchor.x - (event.position.x - getWidth() / 2.0) / s;
    centreY = anchor.y - (event.position.y - getHeight() / 2.0) / s;
    repaint();
    syncPeerView();
}

} // namespace bt6::ui::library
