#pragma once

#include "ui/widgets/theme/Theme.h"
#include "ui/widgets/theme/TypeSpec.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The painters that the community views share: icons, the audition button, pills, the progress ring, the preview
// waveform and avatar initials. Each draws straight into the context with the theme's colours of the moment and
// keeps nothing. Message thread, from paint.
namespace bt6::ui::community {

/// The lane accent of a drum key; the neutral accent for "other" and unknown keys.
juce::Colour drumKindColour(const std::string& drumKey) noexcept;

/// A mirrored band of peaks (0 silence, 255 full scale) around the box's centre line.
void drawPreviewWave(juce::Graphics&, juce::Rectangle<float> bounds, const std::vector<std::uint8_t>& peaks,
    juce::Colour colour, float fillAlpha);
/// A five-pointed star pointing up, filled from the left by `fraction` of its width.
void drawRatingStar(juce::Graphics&, juce::Point<float> centre, float outerRadius, float fraction);
void drawCheckMark(juce::Graphics&, juce::Rectangle<float> bounds, juce::Colour colour);
void drawReportFlag(juce::Graphics&, juce::Rectangle<float> bounds, juce::Colour colour);
void drawPlayTriangle(juce::Graphics&, juce::Rectangle<float> bounds, juce::Colour colour);
/// The round audition button: a play triangle, or pause bars while playing.
void drawPlayButton(juce::Graphics&, juce::Rectangle<float> bounds, bool playing, bool lit);
/// A fully round pill; a transparent outline draws none; the text is centred and never shortened.
void drawPill(juce::Graphics&, juce::Rectangle<float> bounds, const juce::String& text, const TypeSpec& spec,
    juce::Colour textColour, juce::Colour outlineColour, std::optional<juce::Colour> fill);
/// The width of a drum pill for the key: its label, the dot and the gaps.
float drumPillWidth(const std::string& drumKey);
void drawDrumPill(juce::Graphics&, juce::Rectangle<float> bounds, const std::string& drumKey, juce::Colour fill);
/// A track and a clockwise arc from twelve o'clock, percent clamped to 0..100.
void drawProgressRing(juce::Graphics&, juce::Rectangle<float> bounds, int percent);
/// The get button of a row in the look of its action (0 GET .. 6 TRY AGAIN); nothing for an action above 6.
void drawActionPill(juce::Graphics&, juce::Rectangle<float> bounds, std::uint8_t action, const juce::String& label,
    const TypeSpec& spec, int percent);
/// The first letters of the first two words that begin with a letter or digit, upper-cased.
juce::String initialsOf(const std::string& name);

} // namespace bt6::ui::community
