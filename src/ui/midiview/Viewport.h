#pragma once

#include <cstdint>

namespace bt6::ui::midiview {

/// The piano roll's visible window of the timeline.
struct Viewport {
    std::int64_t start = 0; ///< first visible sample
    double samplesPerPixel = 100.0;
    int widthPx = 800;
    std::int64_t totalSamples = 44100;

    std::int64_t span() const noexcept;
    std::int64_t end() const noexcept { return start + span(); }

    bool operator==(const Viewport&) const = default;
};

/// Zoomed no further in than 4 pixels a sample, nor out beyond the whole timeline, and scrolled past neither end.
Viewport clampViewport(Viewport) noexcept;

/// Zooms by `factor` about the sample `anchorPx` pixels from the left edge, which stays under it.
Viewport zoomViewportAt(Viewport, double anchorPx, double factor) noexcept;

} // namespace bt6::ui::midiview
