#pragma once

#include "ui/widgets/theme/Theme.h"
#include "ui/widgets/theme/TypeSpec.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The strokes that controls and views share, so that outlines, glows and dots look the same everywhere.
namespace bt6::ui {

/// How much of a disabled control shows.
inline constexpr float disabledOpacity = 0.35f;

/// Dims everything painted during its lifetime when the control is disabled.
class ScopedDisabledLayer {
public:
    ScopedDisabledLayer(juce::Graphics&, bool disabled);
    ScopedDisabledLayer(juce::Graphics&, const juce::Component& control);
    ~ScopedDisabledLayer();

private:
    juce::Graphics& graphics;
    const bool dimmed;

    JUCE_DECLARE_NON_COPYABLE(ScopedDisabledLayer)
};

/// Outlines `shape` in the current colour with a line that stays inside it.
void strokeInside(juce::Graphics&, juce::Rectangle<float> shape, float radius, float thickness = 1.0f);

/// A rounded box with a one-pixel outline.
void fillAndStroke(juce::Graphics&, juce::Rectangle<float> shape, float radius, juce::Colour fill, juce::Colour stroke);
void fillAndStrokeThemed(juce::Graphics&, juce::Rectangle<float> shape, float radius, ThemeColour fill,
                         ThemeColour stroke);

/// Fills `shape` with the vertical gradient that lies behind sheets and panels.
void fillSheet(juce::Graphics&, const juce::Path& shape);

/// A dot of seven pixels.
void fillDot(juce::Graphics&, juce::Point<float> centre, juce::Colour);

/// A soft glow of `width` pixels outside a rounded shape.
void paintGlow(juce::Graphics&, juce::Rectangle<float> shape, float radius, juce::Colour, float width, float strength);

/// The glowing thumb of sliders and range handles.
void paintGlowDot(juce::Graphics&, juce::Point<float> centre, float diameter);

/// The six-pixel halo around a card. The card itself is not filled.
void paintSoftShadow(juce::Graphics&, juce::Rectangle<float> shape, float radius);

/// A line with curved joints and round ends.
juce::PathStrokeType roundStroke(float thickness);

/// The square of the given side around a point.
juce::Rectangle<float> squareAround(juce::Point<float> centre, float side);

/// An open path through the points.
juce::Path polyline(std::initializer_list<juce::Point<float>> points);

/// What becomes of a text that is wider than its area.
enum class Overflow { Cut, Ellipsis };

/// One line of text.
void paintText(juce::Graphics&, const juce::String& text, const TypeSpec&, ThemeColour, juce::Rectangle<int> area,
               juce::Justification = juce::Justification::centredLeft, Overflow = Overflow::Cut);

namespace widgets {

/// What a control hands to its painter.
struct VisualState {
    bool hover = false;
    bool down = false;
    bool on = false;
    bool disabled = false;
    float value = 0.0f;
};

VisualState visualState(const juce::Component&, bool on = false, float value = 0.0f);

} // namespace widgets
} // namespace bt6::ui
