#pragma once

#include "ui/widgets/theme/Paint.h"

namespace bt6::ui::widgets {

/// Marks a chip that opens a menu, at its right end. Returns the width that the chip's text must leave free.
inline float drawDropChevron(juce::Graphics& g, juce::Rectangle<float> chip)
{
    const float width = std::min(0.38f * chip.getHeight(), 7.0f);
    const float right = chip.getRight() - std::max(0.25f * chip.getHeight(), 5.0f);
    const float top = chip.getCentreY() - 0.275f * width, bottom = chip.getCentreY() + 0.275f * width;

    g.setColour(themeColour(ThemeColour::textMuted));
    g.strokePath(polyline({{right - width, top}, {right - width / 2.0f, bottom}, {right, top}}), roundStroke(1.4f));
    return chip.getRight() - (right - width) + 2.0f;
}

} // namespace bt6::ui::widgets
