#pragma once

#include <juce_graphics/juce_graphics.h>

namespace bt6::ui::widgets {

/// Fills in the current colour, with the left and right edges on device pixels, of which `scale` make one unit.
inline void fillSnappedSpan(juce::Graphics& g, float x, float width, float top, float bottom, float scale)
{
    scale = std::max(scale, 0.01f);
    const float left = std::round(x * scale) / scale, right = std::round((x + width) * scale) / scale;
    if (bottom > top && right > left)
        g.fillRect(left, top, right - left, bottom - top);
}

} // namespace bt6::ui::widgets
