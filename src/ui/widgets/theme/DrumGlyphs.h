#pragma once

#include <juce_graphics/juce_graphics.h>

namespace bt6::ui::widgets {

/// The line icons of the four toms and the three hi-hat positions.
enum class DrumClassGlyph { FloorTom, LowTom, MidTom, HighTom, ClosedHat, HalfHat, OpenHat };

/// Strokes the glyph in the largest square that is centred in `area`.
void paintDrumClassGlyph(juce::Graphics&, juce::Rectangle<float> area, DrumClassGlyph, juce::Colour);

void paintGearGlyph(juce::Graphics&, juce::Rectangle<float> area, juce::Colour);

} // namespace bt6::ui::widgets
