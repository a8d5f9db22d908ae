#pragma once

#include "ui/library/map/HoverCard.h"
#include "ui/library/map/MapCamera.h"
#include "ui/library/map/MapHits.h"

namespace bt6::ui::library {

/// What the map's input asks of its pane.
class MapInputOwner {
public:
    virtual ~MapInputOwner() = default;

    virtual bool mapShown() const noexcept = 0;
    virtual bool randomizeShown() const noexcept = 0;
    /// Previews are available and the speaker is on.
    virtual bool mouseoverPreviewsOn() const noexcept = 0;
    /// The pause before the hovered dot is auditioned; the pane's timer calls back `previewDue`.
    virtual void startPreviewDelay() = 0;
    virtual void stopPreviewDelay() = 0;
    /// A randomize, lasso or click is done.
    virtual void mapActionDone() = 0;
    virtual void entryClicked(int lane, const QubEntry&) = 0;
    /// A right click on a library dot.
    virtual void entryMenu(int lane, int index, juce::Point<int> screenPos) = 0;
};

/// The similarity map under the mouse: the hovered dot and its delayed audition, clicks and double clicks, the
/// Shift-drag lasso, panning and wheel zoom. Message thread.
class MapInput {
public:
    MapInput(juce::Component& pane, MapInputOwner&, LibraryViewModel&, MapCamera&, MapHits&);

    void mouseMove(const juce::MouseEvent&);
    void mouseExit();
    void mouseDown(const juce::MouseEvent&);
    void mouseDrag(const juce::MouseEvent&);
    void mouseUp(const juce::MouseEvent&);
    void mouseDoubleClick(const juce::MouseEvent&);
    void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&);
    /// The preview delay has passed: auditions the dot if it is still hovered.
    void previewDue();

    /// Forgets the hover and the pending audition.
    void clearHover();
    /// The map went away: no hover and no gesture.
    void reset();

    /// The card for the current hover, or an invalid one.
    HoverCard hoverCard();
    int hoveredIndex() const noexcept { return hoverIndex; }
    int hoveredCommunity() const noexcept { return hoverCommunity; }
    bool isRandomizeHovered() const noexcept { return randomizeHovered; }
    /// The lasso being drawn, in pane coordinates.
    std::optional<juce::Rectangle<float>> lasso() const;

private:
    enum class Drag { None = 0, Press = 1, MiddlePan = 2, Lasso = 3, Used = 4 };

    bool onRandomize(juce::Point<float>) const;
    void updateHoverName();
    void clickAt(juce::Point<float>, int clickCount, bool firstClickHandled);
    void notifyMapAction();
    const QubEntry* communityEntry(int dot) const;

    juce::Component& pane;
    MapInputOwner& owner;
    LibraryViewModel& model;
    MapCamera& camera;
    MapHits& hits;

    int hoverLane = -1, hoverIndex = -1;
    int hoverCommunity = -1, hoverCommunityLane = -1;
    int pendingPreviewLane = -1, pendingPreviewIndex = -1;
    bool randomizeHovered = false, lassoActive = false, clickHandled = false, panning = false;
    Drag dragMode = Drag::None;
    double panScale = 1.0, panStartCentreX = mapMiddleX, panStartCentreY = mapMiddleY;
    juce::Point<float> downPoint, lassoStart, lassoEnd;
};

} // namespace bt6::ui::library
