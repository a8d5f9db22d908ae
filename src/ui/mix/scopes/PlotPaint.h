#pragma once

#include "ui/mix/scopes/ScopeRing.h"
#include "ui/widgets/theme/Paint.h"

// The panel that every plot of the console lies on, and the shapes that are made of a trace's columns.
namespace bt6::ui::mix {

/// The share of a plot's height that a full-scale trace takes.
inline constexpr float traceFill = 0.92f;

/// The lane's accent with its alpha byte replaced.
inline juce::Colour laneTint(int lane, std::uint8_t alpha) noexcept
{
    return accentColour(lane).withAlpha(alpha);
}

/// The halo around a card. It costs nothing while only something inside the card is being repainted.
void paintCardShadow(juce::Graphics&, juce::Rectangle<int> card);

void fillViewPanel(juce::Graphics&, juce::Rectangle<int> bounds);
/// Also paints over the corners in the colour of what lies `behind`, which is far cheaper than a rounded clip.
void strokeViewPanel(juce::Graphics&, juce::Rectangle<int> bounds, ThemeColour behind = ThemeColour::raised);

/// Shifts the origin sideways onto a device pixel, so that bars drawn side by side leave no seams in a scaled console.
/// Returns the device pixels in one unit of the view.
float alignToDevicePixels(juce::Graphics&, const juce::Component& view);

/// @name From columns between 0 and 1, of which `fill` of the height is the top
/// @{
/// The line across the plot.
juce::Path curvePath(const Columns&, juce::Rectangle<float> plot, float fill = traceFill);
/// What lies under that line.
juce::Path areaPath(const Columns&, juce::Rectangle<float> plot, float fill = traceFill);
/// A band about the centre line, like the overview of a waveform.
juce::Path envelopePath(const Columns&, juce::Rectangle<float> plot, float fill = traceFill);
/// @}

} // namespace bt6::ui::mix
