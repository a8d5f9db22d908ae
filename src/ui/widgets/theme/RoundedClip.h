#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <functional>

namespace bt6::ui::paint {

/// How to paint a dirty region inside a rounded rectangle. Clipping to a path is slow, so only the corners get one.
struct RoundedClipSplit {
    enum class Kind {
        Plain,   ///< No rounded corner is touched.
        Rounded, ///< The whole region needs the rounded path.
        Pieces,  ///< `clipped` without its `corners` is plain; only the corners need the path.
    };

    Kind kind = Kind::Plain;
    juce::Rectangle<int> clipped;
    std::array<juce::Rectangle<int>, 4> corners; ///< Top-left, top-right, bottom-left, bottom-right; may be empty.
    int cornerCount = 0;                         ///< How many of `corners` are not empty.
};

RoundedClipSplit splitRoundedClip(juce::Rectangle<int> clip, juce::Rectangle<float> shape, float radius, bool enabled);

/// Runs `paintContent` so that nothing lands outside the rounded `shape`; it may run up to five times.
/// An empty shape clips nothing.
void paintInsideRounded(juce::Graphics&, juce::Rectangle<float> shape, float radius,
                        const std::function<void()>& paintContent);

} // namespace bt6::ui::paint
