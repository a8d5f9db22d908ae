#pragma once

#include <juce_graphics/juce_graphics.h>

namespace bt6::ui::widgets {

/// The pictograms of icon buttons, all drawn in code.
enum class Icon {
    ZoomIn = 0,
    ZoomOut = 1,
    Expand = 2,
    Collapse = 3,
    Load = 4,
    Export = 5,
    Play = 6,
    Stop = 7,
    ReturnToStart = 8,
    StepLeft = 9,
    StepRight = 10,
    Headphones = 11,
    Trims = 12,
    Refresh = 13,
    Undo = 14,
    Redo = 15,
    Gear = 16,
    Close = 17,
    Plus = 18,
    Minus = 19,
    Heart = 20,
    Previous = 21,
    Next = 22,
    Sliders = 23,
    Waveform = 24,
    Letter = 25, ///< Drawn by the button, which knows the letter.
};

/// Paints the icon centred in `area`. Icons that are glyphs take `glyphSize`; the others scale with the area.
void paintIcon(juce::Graphics&, Icon, juce::Rectangle<float> area, juce::Colour, float glyphSize);

} // namespace bt6::ui::widgets
