#pragma once

#include "ui/edit/waves/Columns.h"

#include <juce_graphics/juce_graphics.h>

// The strokes that every waveform picture is made of.
namespace bt6::ui::edit {

/// The lane's accent; amber for a negative lane.
juce::Colour waveColour(int lane) noexcept;

/// The opaque body under an outline of that colour.
juce::Colour waveFillColour(juce::Colour outline) noexcept;

/// The open line along the edges `first` to `last`, standing on `baseY`. Edge 0 lies at `left`.
juce::Path outlineOf(const ColumnEdges&, int first, int last, float left, float baseY);

/// The same line closed along `baseY`.
juce::Path bodyOf(const ColumnEdges&, int first, int last, float left, float baseY);

struct HaloOptions {
    bool halo = false;
    bool fill = false;
    float fillAlpha = 1.0f;
};

/// A one-pixel line.
void strokeWithHalo(juce::Graphics&, const juce::Path&, juce::Colour, HaloOptions = {});

/// The faint four-pixel glow of a line, moved two pixels to the right when `shifted`.
void strokeHalo(juce::Graphics&, const juce::Path&, juce::Colour, bool shifted);

/// Copies between two ARGB images. Returns the part of `area` that lies in both.
juce::Rectangle<int> copyImageRegion(const juce::Image& source, juce::Image& destination, juce::Rectangle<int> area);

} // namespace bt6::ui::edit
