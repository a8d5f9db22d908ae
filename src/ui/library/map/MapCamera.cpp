/*
 * Keeps zoom and centre for one map pane and mirrors changes to a linked camera. A fit stores its
 * rectangle, so applyFit can repeat it when the pane or the top reserve changes; markTouched ends
 * that on both sides.
 */
#include "ui/library/map/MapCamera.h"

namespace bt6::ui::library {

// `pane` and `compact` are held by reference and have to outlive the camera. `peer` is asked anew
// at each use, so links may change, but it must be callable.
MapCamera::MapCamera(juce::Component& pane, const bool& compact, std::function<MapCamera*()> peer)
    : pane(pane), compact(compact), peer(std::move(peer))
{
}

double MapCamera::fitZoomFor(const MapRect& rect) const
{
    return library::fitZoomFor(rect, pane.getWidth(), pane.getHeight(), compact, topReserve);
}

void MapCamera::keepClearAbove(int topReservePx)
{
    if (topReservePx == topReserve)
        return;
    topReserve = topReservePx;
    if (fitActive)
        applyFit(fitRect);
}

void MapCamera::fitTo(const MapRect& rect)
{
    fitPending = false;
    setFitRect(rect);
}

void MapCamera::resized()
{
    // A pristine view also fits the data again at its next paint; for a touched one owesFit()
    // stays false.
    fitPending = true;
    if (fitActive)
        applyFit(fitRect);
}

void MapCamera::applyFit(const MapRect& rect)
{
    // The rectangle stays stored, so resized() can fit it once the pane has a size.
    if (pane.getWidth() <= 0 || pane.getHeight() <= 0)
        return;
    const double newZoom = fitZoomFor(rect);
    // The rectangle sits in the middle of what the reserve leaves below it.
    const double newCentreY =
        rect.centreY() - topReserve / (2.0 * newZoom * fittedScale(pane.getWidth(), pane.getHeight()));
    if (newZoom == zoom && rect.centreX() == centreX && newCentreY == centreY)
        return;
    zoom = newZoom;
    centreX = rect.centreX();
    centreY = newCentreY;
    pane.repaint();
}

void MapCamera::setFitRect(const MapRect& rect)
{
    fitRect = rect;
    fitActive = true;
    applyFit(rect);
    if (auto* other = peer()) {
        // The fields are set directly because the peer's own setFitRect would call back into a
        // camera linked both ways. Each camera fits its own pane size.
        other->fitRect = rect;
        other->fitActive = true;
        other->applyFit(rect);
    }
}

void MapCamera::markTouched()
{
    for (auto* camera : {this, peer()})
        if (camera != nullptr) {
            camera->pristine = false;
            camera->fitPending = false;
            camera->fitActive = false;
        }
}

void MapCamera::syncPeer()
{
    auto* other = peer();
    if (other == nullptr)
        return;
    other->zoom = zoom;
    other->centreX = centreX;
    other->centreY = centreY;
    other->pane.repaint();
}

void MapCamera::followLinked(const MapCamera& other)
{
    if (pristine && !other.pristine) {
        zoom = other.zoom;
        centreX = other.centreX;
        centreY = other.centreY;
        // Copied first, since `other` may be the peer, whose fit markTouched() switches off.
        const bool otherFitted = other.fitActive;
        const auto otherRect = other.fitRect;
        markTouched();
        if (otherFitted)
            setFitRect(otherRect);
    } else if (!pristine) {
        markTouched();
    }
    if (fitActive)
        setFitRect(fitRect);
    else
        syncPeer();
}

} // namespace bt6::ui::library
