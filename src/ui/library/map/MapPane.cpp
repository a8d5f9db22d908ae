/*
 * Joins the map's parts into one component: mouse events go to the input, drawing goes to the
 * painter, and the buttons are child components that report through optional callbacks. A change
 * of the model enters through syncWithModel, which sets the buttons' visibility before
 * layoutButtons places them. That layout also tells the camera how much room to keep clear at the
 * top. paint settles a fit the camera still owes before it draws, so the view is right for that
 * frame.
 */
#include "ui/library/map/MapPane.h"

#include "ui/library/model/LibraryViewModel.h"
#include "ui/widgets/services/Accessibility.h"
#include "ui/widgets/theme/Paint.h"

namespace bt6::ui::library {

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
    // Pressed wins over highlighted. Side and corner both scale with the unit: at 2 the square is
    // 18 wide with a corner of 3.
    g.setColour(themeColour(down ? ThemeColour::accent : highlighted ? ThemeColour::textStrong : ThemeColour::text));
    g.fillRoundedRectangle(juce::Rectangle<float>(side, side).withCentre(bounds.getCentre()), 1.5f * square.unit);
}

MapPane::MapPane(LibraryViewModel& viewModel) : model(viewModel)
{
    setName("Library map");
    setTitle("Similarity map");
    createSpeaker();
    // layoutButtons uses this button without a null check, so it has to exist before the first
    // layout. createSpeaker runs earlier and for that reason must not lay out.
    stopButton = std::make_unique<StopButton>();
    // An owner's callback replaces the direct call to the preview service. With neither set, the
    // click does nothing.
    stopButton->onClick = [this] {
        if (onStopPreview)
            onStopPreview();
        else if (model.hooks.previews != nullptr)
            model.hooks.previews->stopPreview();
    };
    addAndMakeVisible(*stopButton);
}

MapPane::~MapPane()
{
    // Goes first, so that a worker result arriving from now on is dropped before it touches the
    // pane.
    painter.shutDown();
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
    // Does nothing when the button exists or previews are disabled, so it can be called again.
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
    camera.noteModelChanged();
    const bool shown = mapShown();
    if (speakerToggle)
        speakerToggle->setVisible(shown && previewsAvailable);
    if (heatmapToggle)
        heatmapToggle->setVisible(shown);
    if (communityToggle)
        communityToggle->setVisible(shown);
    // With no map there is nothing under the mouse, and a hover or half-finished drag must not
    // carry over to the next one.
    if (!shown)
        input.reset();
    // Runs after the visibility changes because it reads them, both for the places and for the
    // camera's top reserve.
    layoutButtons();
    repaint();
}

void MapPane::disablePreviews()
{
    if (!previewsAvailable)
        return;
    // With the flag cleared, createSpeaker makes no new button, layoutButtons hides the stop
    // button and mouseoverPreviewsOn answers false.
    previewsAvailable = false;
    speakerToggle.reset();
    layoutButtons();
    repaint();
}

void MapPane::hideRandomize()
{
    randomizeButtonShown = false;
    repaint();
}

// A change made by code: the toggle follows without a notification, so onHeatmapChanged is not
// called. The mode is kept even while there is no button.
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
    // Starts from the current mode, so an earlier setHeatmap shows in the new button.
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
    // addAndMakeVisible has shown the button even if there is no map yet; this sets its real
    // visibility and lays out again.
    syncWithModel();
}

void MapPane::setCommunityButtonShown(bool shown)
{
    // Asking for the state the pane is already in changes nothing, so an existing button and its
    // toggle state are kept.
    if (shown == (communityToggle != nullptr))
        return;
    if (shown) {
        communityToggle = std::make_unique<community::CommunityMapToggle>();
        // communityShown lives in the pane and not in the button, so the choice survives removing
        // and adding the button.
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
    // Set before the layout below, which reads the stop button's visibility to give it a place.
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
    // Measured after the buttons have their new bounds. Hidden ones take no room from the fitted
    // map.
    juce::Rectangle<int> shownButtons;
    for (const auto* child : getChildren())
        if (child->isVisible())
            shownButtons = shownButtons.isEmpty() ? child->getBounds() : shownButtons.getUnion(child->getBounds());
    camera.keepClearAbove(fitTopReserve(shownButtons, getHeight()));
}

void MapPane::resized()
{
    camera.resized();
    layoutButtons();
}

// --- Peers ----------------------------------------------------------------------------------------------------

void MapPane::linkPeer(MapPane& other)
{
    if (&other == this)
        return;
    // Both sides drop their old partners first, so links stay strict pairs: if A is linked to B
    // and then to C, B ends up with no peer.
    unlinkPeer();
    other.unlinkPeer();
    peer = &other;
    other.peer = this;
    camera.followLinked(other.camera);
    repaint();
}

void MapPane::unlinkPeer()
{
    // The other side is cleared only if it still points here, so a link it has with another pane
    // is left alone.
    if (peer != nullptr && peer->peer.getComponent() == this)
        peer->peer = nullptr;
    peer = nullptr;
}

// --- What the input asks -----------------------------------------------------------------------------------------

bool MapPane::mouseoverPreviewsOn() const noexcept
{
    return previewsAvailable && speakerToggle && speakerToggle->getToggleState();
}

void MapPane::mapActionDone()
{
    if (onMapAction)
        onMapAction();
}

void MapPane::entryClicked(int lane, const QubEntry& entry)
{
    if (onEntryClicked)
        onEntryClicked(lane, entry);
}

void MapPane::entryMenu(int lane, int index, juce::Point<int> screenPos)
{
    // A negative row means the dot has no row in the list, and then no menu is asked for.
    if (onEntryMenu)
        if (const int row = model.rowIndexOf(lane, index); row >= 0)
            onEntryMenu(row, screenPos);
}

void MapPane::timerCallback()
{
    // JUCE timers repeat, so this makes the delay fire once. Stopping before the call means a
    // delay started inside previewDue would keep running.
    stopTimer();
    input.previewDue();
}

// --- Input and painting ----------------------------------------------------------------------------------------

void MapPane::mouseMove(const juce::MouseEvent& event) { input.mouseMove(event); }
void MapPane::mouseExit(const juce::MouseEvent&) { input.mouseExit(); }
void MapPane::mouseDown(const juce::MouseEvent& event) { input.mouseDown(event); }
void MapPane::mouseDrag(const juce::MouseEvent& event) { input.mouseDrag(event); }
void MapPane::mouseUp(const juce::MouseEvent& event) { input.mouseUp(event); }
void MapPane::mouseDoubleClick(const juce::MouseEvent& event) { input.mouseDoubleClick(event); }

void MapPane::mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    input.mouseWheelMove(event, wheel);
}

void MapPane::paint(juce::Graphics& g)
{
    const bool shown = mapShown();
    // The fit waits for a pane with area and for data with bounds. Until both are there the camera
    // goes on owing it and a later paint tries again.
    if (shown && camera.owesFit() && getWidth() > 0 && getHeight() > 0)
        if (const auto bounds = hits.dataBounds())
            camera.fitTo(*bounds);

    painter.paintMap(g, look(), shown);
    if (shown)
        painter.paintControls(g, {randomizeButtonShown, input.isRandomizeHovered(), input.hoverCard(), input.lasso()});
}

} // namespace bt6::ui::library
