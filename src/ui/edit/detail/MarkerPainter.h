#pragma once

#include "ui/edit/detail/MarkerLayout.h"

#include <juce_graphics/juce_graphics.h>

namespace bt6::ui::edit {

/// How strongly the stems are drawn: they thin out as the lane gets crowded.
float stemAlphaFor(std::size_t markerCount, int width) noexcept;

/// Draws hits as a head on a stem: a triangle for one that plays, a cross for one that does not.
struct MarkerPainter {
    logic::MarkerMetrics metrics;
    int accentLane = -1; ///< Negative for the theme's accent.
    float stemAlpha = 1.0f;

    void paint(juce::Graphics&, const logic::MarkerView&) const;
};

} // namespace bt6::ui::edit
