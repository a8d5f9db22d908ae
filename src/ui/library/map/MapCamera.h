#pragma once

#include "ui/library/map/MapGeometry.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace bt6::ui::library {

/// Where the similarity map looks: zoom and centre, the rectangle it keeps fitted, and whether the user has moved it
/// yet. A pristine view fits the data again after each change of the model. Linked maps share one view: fitting,
/// panning or zooming one moves the other. Message thread.
class MapCamera {
public:
    /// `peer` answers the linked map's camera, or null.
    MapCamera(juce::Component& pane, const bool& compact, std::function<MapCamera*()> peer);

    double zoom = 1.0, centreX = mapMiddleX, centreY = mapMiddleY;

    MapView view() const noexcept { return {pane.getWidth(), pane.getHeight(), zoom, centreX, centreY}; }
    bool isPristine() const noexcept { return pristine; }
    double fitZoomFor(const MapRect&) const;

    /// The model changed: a pristine view fits the data again at the next paint.
    void noteModelChanged() noexcept { fitPending = true; }
    /// Whether the next paint should fit the data.
    bool owesFit() const noexcept { return pristine && fitPending; }
    /// The owed fit, to the data's bounds.
    void fitTo(const MapRect&);
    void resized();
    /// The fit keeps the dots below this many pixels from the top, where the pane's buttons sit.
    void keepClearAbove(int topReservePx);

    /// Fits this rectangle here and in the linked map, and keeps it fitted through resizes.
    void setFitRect(const MapRect&);
    /// The user moved the view, here and in the linked map: no more fitting.
    void markTouched();
    /// The linked map takes this view.
    void syncPeer();
    /// After linking: a pristine view takes the other's moved one; then both show one view.
    void followLinked(const MapCamera& other);

private:
    void applyFit(const MapRect&);

    juce::Component& pane;
    const bool& compact;
    std::function<MapCamera*()> peer;
    MapRect fitRect;
    int topReserve = 0;
    bool fitActive = false;
    bool pristine = true;
    bool fitPending = true;
};

} // namespace bt6::ui::library
