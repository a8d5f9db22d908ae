/*
 * Derives the editor's width from the saved choice and the display area, keeping the intermediate
 * values in the result. The smallest of the requested width, the width limit and the width that
 * the height limit allows goes through a final clamp. With an unknown area, only the requested
 * width is clamped.
 */
#include "processor/host/StageWindow.h"

#include <algorithm>

namespace bt6 {

namespace {

// The room left for the host's window frame, when the user has chosen the size and when not.
constexpr int deliberateMargin = 70, defaultMargin = 40;
constexpr int defaultHeightPercent = 90, defaultWidthPercent = 95;

constexpr int percentOf(int length, int percent)
{
    return (length * percent + 50) / 100;
}

constexpr int widthThatFits(int height)
{
    return (height * StageWindow::designWidth + StageWindow::designHeight / 2) / StageWindow::designHeight;
}

} // namespace

StageWindow computeStageWindow(StageWindow::Saved saved, int areaWidth, int areaHeight)
{
    StageWindow window;
    window.requestedWidth = saved.width.value_or(StageWindow::designWidth);
    // The flag counts only together with a saved width.
    window.deliberate = saved.width && saved.deliberate;
    window.areaKnown = areaWidth > 0 && areaHeight > 0;

    if (window.areaKnown) {
        window.heightLimit = window.deliberate ? areaHeight - deliberateMargin
                                               : percentOf(areaHeight, defaultHeightPercent) - defaultMargin;
        window.widthLimit = window.deliberate ? areaWidth : percentOf(areaWidth, defaultWidthPercent);
        window.widthForHeight = widthThatFits(window.heightLimit);
        window.fittedWidth = std::min({window.requestedWidth, window.widthForHeight, window.widthLimit});
        window.belowMinimum = window.fittedWidth < StageWindow::narrowest;
        // On 1366 by 768 with nothing saved, the height limit is 691 - 40 = 651, which allows a
        // width of 1047, so `belowMinimum` is set and the clamp gives 1110. The smaller margin
        // alone would allow 1123, so `displayTooSmall` stays false.
        window.displayTooSmall =
            std::min(areaWidth, widthThatFits(areaHeight - deliberateMargin)) < StageWindow::narrowest;
    }
    window.width = std::clamp(window.areaKnown ? window.fittedWidth : window.requestedWidth, StageWindow::narrowest,
                              StageWindow::widest);
    return window;
}

} // namespace bt6
