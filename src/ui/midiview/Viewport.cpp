/*
 * Keeps the visible window within its limits, and zooms it about a fixed pixel by rescaling,
 * clamping and then shifting the start.
 */
#include "ui/midiview/Viewport.h"

#include <algorithm>
#include <cmath>

namespace bt6::ui::midiview {
namespace {

constexpr double closestSamplesPerPixel = 0.25;

} // namespace

std::int64_t Viewport::span() const noexcept
{
    return std::llround(widthPx * samplesPerPixel);
}

Viewport clampViewport(Viewport view) noexcept
{
    view.widthPx = std::max(view.widthPx, 1);
    view.totalSamples = std::max<std::int64_t>(view.totalSamples, 1);
    // Samples per pixel that show the whole timeline. Never below the closest zoom, so the clamp
    // below has ordered bounds even for a very short timeline.
    const double fit =
        std::max(static_cast<double>(view.totalSamples) / view.widthPx, closestSamplesPerPixel);
    // Written as a negation so that NaN is replaced too.
    if (!(view.samplesPerPixel > 0.0))
        view.samplesPerPixel = fit;
    view.samplesPerPixel = std::clamp(view.samplesPerPixel, closestSamplesPerPixel, fit);
    view.start = std::clamp<std::int64_t>(view.start, 0, std::max<std::int64_t>(view.totalSamples - view.span(), 0));
    return view;
}

Viewport zoomViewportAt(Viewport view, double anchorPx, double factor) noexcept
{
    if (!(factor > 0.0))
        return clampViewport(view);

    const Viewport before = view;
    view.samplesPerPixel /= factor;
    // Clamped before the start is moved, so that the shift uses the zoom really reached. With the
    // anchor at 100 px and 100 samples per pixel going to 50, the start moves by 10000 - 5000 =
    // 5000.
    view = clampViewport(view);
    view.start = before.start + std::llround(anchorPx * before.samplesPerPixel) -
                 std::llround(anchorPx * view.samplesPerPixel);
    return clampViewport(view);
}

} // namespace bt6::ui::midiview
