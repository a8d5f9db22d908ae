#pragma once

#include "ui/edit/detail/MarkerLayout.h"
#include "ui/edit/detail/StemRows.h"

#include <juce_graphics/juce_graphics.h>

namespace bt6::ui::edit {

/// How strongly the stems are drawn: they thin out as the lane gets crowded.
float stemAlphaFor(std::size_t markerCount, int width) noexcept;

/// Draws hits as a head on a stem: a triangle for one that plays, a cross for one that does not.
struct MarkerPainter {
    logic::MarkerMetrics metrics;
    int accentLane = -1; ///< Negative for the theme's accent.
    float stemAlpha = 1.0f;

    /// Hands the stems to `stems` when given.
    void paint(juce::Graphics&, const logic::MarkerView&, StemRows* stems = nullptr) const;

    /// Where anything but the stem is drawn, with room to spare.
    juce::Rectangle<int> headArea(const logic::MarkerView&) const noexcept;

private:
    juce::Rectangle<float> headOf(const logic::MarkerView&) const noexcept;
};

} // namespace bt6::ui::edit
