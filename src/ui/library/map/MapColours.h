#pragma once

#include "ui/widgets/choices/B6SegmentGroup.h"

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <span>

// The colours of the similarity map's dots and of the drum-group segments. Pure functions of their arguments and
// the palette tables, so the dot painter may call them on a worker thread.
namespace bt6::ui::library {

/// A strong and a weak version of one colour, and the least mix between them that still stands out from the
/// background.
struct ContrastPair {
    juce::Colour colour;
    juce::Colour muted;
    double minMix = 1.0;
};

/// A stop of a colour ramp.
struct RampStop {
    double position;
    juce::uint8 red, green, blue;
};

/// The ramp sampled at x (clamped to 0..1), interpolated linearly between stops; alpha 0.
juce::Colour rampColour(std::span<const RampStop> stops, double x);

/// Per channel from + (to - from) * t, rounded; alpha 255.
juce::Colour mixColour(juce::Colour from, juce::Colour to, double t);

/// The WCAG ratio of two relative luminances.
double contrastRatio(double luminanceA, double luminanceB);
/// A test seam: tests check the palette's legibility with it.
double contrastRatio(juce::Colour a, juce::Colour b);

/// The map group's ramp at x: kick 0 (and below), snare 1, toms 2, hi-hat and cymbals 3 (and above). Alpha 0.
juce::Colour groupRampColour(int category, double x);

/// The similarity ramp at t (clamped to 0..1); fainter towards 0.
juce::Colour heatColour(double t);

/// The colour, pulled towards black over a light background or towards white over a dark one, in 64 steps, until
/// it reaches the ratio against the background. Opaque.
juce::Colour ensureContrast(juce::Colour colour, juce::Colour background, double ratio);

/// With `darken` set the muted colour is the colour at 0.64618 of its strength, else `muted` as given.
ContrastPair contrastPair(juce::Colour colour, juce::Colour muted, juce::Colour background, bool darken);

/// The fill and text colour of a lit drum-group segment (groups clamped to 0..3). Reads the theme.
struct GroupChipColours {
    juce::Colour fill, text;
};
GroupChipColours groupChipColours(int category);

/// Lights the selected segment of a drum-group control in its group's colour, unless `lit` answers false.
void lightInGroupColors(widgets::B6SegmentGroup&, std::function<bool()> lit);

} // namespace bt6::ui::library
