#pragma once

#include <juce_graphics/juce_graphics.h>

namespace bt6::ui {

/// The small symbols that stand in for a character. They are paths, so they scale with their text and take any colour.
enum class GlyphKind {
    gear = 0,
    cross = 1,
    plus = 2,
    minus = 3,
    heart = 4,
    play = 5,
    copy = 6,
    triangleLeft = 7,
    triangleRight = 8,
    triangleDown = 9,
    chevronRight = 10,
    sliders = 11,
    lock = 12,
};

/// The glyph's width as a share of its size.
float glyphAspect(GlyphKind) noexcept;

/// The outline to fill, centred in `bounds`. `size` is the height of the font that the glyph stands in for.
juce::Path glyphPath(GlyphKind, juce::Rectangle<float> bounds, float size);

} // namespace bt6::ui
