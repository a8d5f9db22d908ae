#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace bt6::ui::synthed {

/// The pictures of the morph pad, drawn once on first use and kept for the life of the program: three layers of
/// 61 frames of 103 x 103 pixels stacked downwards, and a marker of 38 x 41 pixels for each of the eight variations.
/// Message thread.
struct PadArt {
    static constexpr int frameSize = 103, frameCount = 61;
    static constexpr int markerWidth = 38, markerHeight = 41, markerCount = 8;

    static const PadArt& get();

    /// The frame's rectangle in a layer.
    static juce::Rectangle<int> frame(int index) { return {0, frameSize * index, frameSize, frameSize}; }

    std::array<juce::Image, 3> layers;
    std::array<juce::Image, markerCount> markers;
};

} // namespace bt6::ui::synthed
