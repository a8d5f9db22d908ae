/*
 * Paints two buttons on a common pill background. paintPill() draws the face and leaves the mark's
 * colour set in the graphics context, and strokeMark() then draws in it. Any colour change between
 * the two calls would therefore alter the mark, and the back pill's caption relies on the same
 * colour.
 */
#include "ui/widgets/buttons/PillButtons.h"

#include "ui/widgets/theme/Paint.h"

namespace bt6::ui::widgets {
namespace {

/// Returns the pill's face and leaves the colour of its mark set.
juce::Rectangle<float> paintPill(juce::Graphics& g, const juce::Button& button, bool highlighted, bool down)
{
    // The half-pixel inset keeps the whole 1 pixel outline inside the button's bounds.
    const auto face = button.getLocalBounds().toFloat().reduced(0.5f);
    const float radius = cornerRadiusFor(face);
    g.setColour(themeColour(ThemeColour::raised));
    g.fillRoundedRectangle(face, radius);
    // This translucent tint needs the opaque-looking base beneath it. Pressed wins over hovered.
    g.setColour(themeColour(ThemeColour::accent).withAlpha(down ? 0.26f : highlighted ? 0.18f : 0.12f));
    g.fillRoundedRectangle(face, radius);
    g.setColour(themeColour(highlighted ? ThemeColour::outlineHover : ThemeColour::outline));
    g.drawRoundedRectangle(face, radius, 1.0f);

    const auto mark = themeColour(ThemeColour::accent).interpolatedWith(themeColour(ThemeColour::textStrong), 0.42f);
    g.setColour(mark.withAlpha(0.95f));
    return face;
}

void strokeMark(juce::Graphics& g, const juce::Path& mark, juce::Rectangle<float> face)
{
    // Below a height of 16 the line stops thinning: 40 gives 3.0, but 15 gives 1.2 instead of
    // 1.125.
    g.strokePath(mark, roundStroke(std::max(0.075f * face.getHeight(), 1.2f)));
}

} // namespace

B6BackPill::B6BackPill(const juce::String& caption, const juce::String& accessibleName)
    : Button(accessibleName.isEmpty() ? caption : accessibleName)
{
    // The name already holds the choice made in the initialiser, so the title follows it while the
    // visible text stays the caption.
    setTitle(getName());
    setButtonText(caption);
}

void B6BackPill::paintButton(juce::Graphics& g, bool highlighted, bool down)
{
    const auto face = paintPill(g, *this, highlighted, down);
    // The vertical centre also serves as the x position, which puts the chevron in the square at
    // the left end. A face 50 high gives an arm of 8, a mark 16 wide and 25.6 tall, and a caption
    // that starts at 31.
    const float height = face.getHeight(), centre = face.getCentreY(), arm = 0.16f * height;
    strokeMark(g,
               polyline({{centre + arm, centre - 1.6f * arm}, {centre - arm, centre}, {centre + arm, centre + 1.6f * arm}}),
               face);

    g.setFont(makeFont(type::button));
    g.drawText(getButtonText(), getLocalBounds().toFloat().withTrimmedLeft(0.62f * height).withTrimmedRight(0.14f * height),
               juce::Justification::centred, false);
}

B6CloseButton::B6CloseButton(const juce::String& name) : Button(name)
{
    setTitle(name);
}

void B6CloseButton::paintButton(juce::Graphics& g, bool highlighted, bool down)
{
    const auto face = paintPill(g, *this, highlighted, down);
    const auto square = squareAround(face.getCentre(), 0.4f * face.getHeight());
    auto cross = polyline({square.getTopLeft(), square.getBottomRight()});
    // Both diagonals go into one path because the colour is translucent, and two separate strokes
    // would show a denser spot where they cross.
    cross.addPath(polyline({square.getTopRight(), square.getBottomLeft()}));
    strokeMark(g, cross, face);
}

} // namespace bt6::ui::widgets
