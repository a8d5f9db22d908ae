/*
 * Holds the drawing steps that controls and icons share: fills with an inner outline, glows,
 * shadows, text and small path builders. The themed versions look up their colours on each call
 * and pass them to the plain ones, so a repaint picks up the current theme. Apart from the
 * disabled layer, which is closed by its destructor, the painters leave their last colour,
 * gradient or font set on the graphics context, so a caller must set its own before drawing on.
 */
#include "ui/widgets/theme/Paint.h"

namespace bt6::ui {

// The layer fades the finished drawing as a whole, so overlapping shapes do not show through each
// other. `dimmed` is remembered to make the destructor end a layer exactly when one was begun.
// Anything drawn while the object lives belongs to the layer.
ScopedDisabledLayer::ScopedDisabledLayer(juce::Graphics& g, bool disabled) : graphics(g), dimmed(disabled)
{
    if (dimmed)
        graphics.beginTransparencyLayer(disabledOpacity);
}

// JUCE counts a control as disabled when one of its parents is, so such a control is dimmed too.
ScopedDisabledLayer::ScopedDisabledLayer(juce::Graphics& g, const juce::Component& control)
    : ScopedDisabledLayer(g, !control.isEnabled())
{}

ScopedDisabledLayer::~ScopedDisabledLayer()
{
    if (dimmed)
        graphics.endTransparencyLayer();
}

void strokeInside(juce::Graphics& g, juce::Rectangle<float> shape, float radius, float thickness)
{
    // JUCE centres a line on the edge it follows. Moving in by half the thickness, 1 pixel for a
    // line of 2, keeps the outer half from spilling over the shape.
    g.drawRoundedRectangle(shape.reduced(thickness / 2.0f), radius, thickness);
}

void fillAndStroke(juce::Graphics& g, juce::Rectangle<float> shape, float radius, juce::Colour fill,
                   juce::Colour stroke)
{
    g.setColour(fill);
    g.fillRoundedRectangle(shape, radius);
    g.setColour(stroke);
    strokeInside(g, shape, radius);
}

void fillAndStrokeThemed(juce::Graphics& g, juce::Rectangle<float> shape, float radius, ThemeColour fill,
                         ThemeColour stroke)
{
    fillAndStroke(g, shape, radius, themeColour(fill), themeColour(stroke));
}

void fillSheet(juce::Graphics& g, const juce::Path& shape)
{
    // The gradient spans the shape's own bounds, so its full range shows whatever the height.
    g.setGradientFill(juce::ColourGradient::vertical(themeColour(ThemeColour::sheetTop),
                                                     themeColour(ThemeColour::sheetBottom), shape.getBounds()));
    g.fillPath(shape);
}

void fillDot(juce::Graphics& g, juce::Point<float> centre, juce::Colour colour)
{
    g.setColour(colour);
    g.fillEllipse(squareAround(centre, 7.0f));
}

void paintGlow(juce::Graphics& g, juce::Rectangle<float> shape, float radius, juce::Colour colour, float width,
               float strength)
{
    if (width <= 0.0f || strength <= 0.0f)
        return;

    // Two rings, each half the width, lie edge to edge outside the shape. For width 4 they are
    // centred 1 and 3 pixels out and cover 0 to 2 and 2 to 4, the outer one at half strength. The
    // radius grows with the distance to keep the corners concentric.
    const auto paintRing = [&](float distance, float opacity) {
        g.setColour(colour.withMultipliedAlpha(opacity));
        g.drawRoundedRectangle(shape.expanded(distance), radius + distance, width / 2.0f);
    };
    paintRing(0.25f * width, strength);
    paintRing(0.75f * width, strength / 2.0f);
}

void paintGlowDot(juce::Graphics& g, juce::Point<float> centre, float diameter)
{
    const auto dot = squareAround(centre, diameter);
    paintGlow(g, dot, diameter / 2.0f, themeColour(ThemeColour::thumb), 3.0f, 0.3f);
    g.setColour(themeColour(ThemeColour::thumb));
    g.fillEllipse(dot);
}

void paintSoftShadow(juce::Graphics& g, juce::Rectangle<float> shape, float radius)
{
    constexpr int ringCount = 6;
    // Six rings of one pixel surround the shape, from 0.5 to 5.5 pixels out, and fade linearly.
    // The fourth, at 3.5, has a fade of 0.5, so its opacity factors are 0.09 at the top left and
    // 0.11 at the bottom right.
    for (int i = 0; i < ringCount; ++i) {
        const float fade = 1.0f - static_cast<float>(i) / ringCount;
        const float distance = static_cast<float>(i) + 0.5f;
        const auto ring = shape.expanded(distance);
        g.setGradientFill({themeColour(ThemeColour::haloStart).withMultipliedAlpha(0.18f * fade), ring.getTopLeft(),
                           themeColour(ThemeColour::haloEnd).withMultipliedAlpha(0.22f * fade), ring.getBottomRight(),
                           false});
        g.drawRoundedRectangle(ring, radius + distance, 1.0f);
    }
}

juce::PathStrokeType roundStroke(float thickness)
{
    return {thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded};
}

juce::Rectangle<float> squareAround(juce::Point<float> centre, float side)
{
    return juce::Rectangle(side, side).withCentre(centre);
}

juce::Path polyline(std::initializer_list<juce::Point<float>> points)
{
    juce::Path path;
    for (const auto& point : points) {
        // The first point is told by its address, so the loop variable must stay a reference.
        // Comparing values would start a new sub-path whenever a line returns to its first point.
        // An empty list gives an empty path.
        if (&point == points.begin())
            path.startNewSubPath(point);
        else
            path.lineTo(point);
    }
    return path;
}

void paintText(juce::Graphics& g, const juce::String& text, const TypeSpec& spec, ThemeColour colour,
               juce::Rectangle<int> area, juce::Justification justification, Overflow overflow)
{
    g.setColour(themeColour(colour));
    g.setFont(makeFont(spec));
    g.drawText(text, area, justification, overflow == Overflow::Ellipsis);
}

widgets::VisualState widgets::visualState(const juce::Component& control, bool on, float value)
{
    // The values are matched by position, so their order must follow the struct's fields. The
    // mouse checks do not count child components: a pointer over a child is no hover here.
    return {control.isMouseOver(), control.isMouseButtonDown(), on, !control.isEnabled(), value};
}

} // namespace bt6::ui
