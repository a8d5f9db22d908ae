#pragma once

#include <juce_graphics/juce_graphics.h>

namespace bt6::ui::library {

/// The line icons of the drum classes, drawn in a 24-unit design square.
enum class DrumIcon : int { Kick = 0, Snare = 1, Tom = 2, HiHat = 3, Cymbal = 4, Generic = 5 };

/// The icon of a lane's entry: unclassified entries and lanes outside 0..5 get the generic one.
DrumIcon drumIconForLane(int lane, bool unclassified) noexcept;

/// Adds a drum shell from the rim at `top` to the bottom at `bottom` to the path, in design units.
void drumShell(juce::Path&, float top, float bottom);

/// The icon's outline in design units; an icon number outside 0..5 gives an empty path.
juce::Path drumIconPath(int icon);

/// Where an icon lands in an area: the largest centred square of side `side` and its stroke width.
struct DrumIconPlacement {
    float side = 0.0f;
    juce::Point<float> origin;
    float thickness = 0.0f;

    juce::AffineTransform transform() const;
};

DrumIconPlacement placeDrumIcon(juce::Rectangle<float> area) noexcept;

/// Strokes the icon into the largest square centred in `area`. Draws nothing in an empty area.
void drawDrumIcon(juce::Graphics&, juce::Rectangle<float> area, int icon, juce::Colour);

} // namespace bt6::ui::library
