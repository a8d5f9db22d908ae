/*
 * Paints the map's toggle buttons, whose icons are laid out in units of a 24 by 24 grid. Each
 * paintButton draws the face first and then maps the grid onto the button through GlyphSquare, so
 * an icon grows with its button and keeps its proportions. The toggle state picks the icon's
 * colours, and hovering brightens or changes the outline. JUCE flips the state on a click; the
 * code here just reads it when painting.
 */
#include "ui/library/map/MapToggles.h"

#include "ui/library/map/MapColours.h"
#include "ui/widgets/displays/NameTips.h"
#include "ui/widgets/services/Accessibility.h"
#include "ui/widgets/theme/Paint.h"

#include <cmath>

namespace bt6::ui::library {
namespace {

constexpr float glyphSide = 24.0f;

void initToggle(juce::Button& button, const juce::String& name, const juce::String& title, bool initiallyOn)
{
    button.setName(name);
    button.setButtonText(name);
    button.setTitle(title);
    button.setClickingTogglesState(true);
    // Sets the starting state silently, so that building a button does not set off its listeners.
    button.setToggleState(initiallyOn, juce::dontSendNotification);
}

} // namespace

GlyphSquare GlyphSquare::in(juce::Rectangle<float> bounds) noexcept
{
    const float side = std::min(bounds.getWidth(), bounds.getHeight());
    // The shorter side decides and the remainder is split evenly: bounds of 40 by 24 give a side
    // of 24, a unit of 1 and an origin 8 to the right of the left edge.
    return {side / glyphSide,
            {bounds.getX() + (bounds.getWidth() - side) / 2.0f, bounds.getY() + (bounds.getHeight() - side) / 2.0f}};
}

juce::AffineTransform GlyphSquare::transform() const noexcept
{
    // Scales first and moves second, because the origin is already in the button's units and must
    // not be scaled.
    return juce::AffineTransform::scale(unit).translated(origin);
}

void paintMapButtonFace(juce::Graphics& g, juce::Rectangle<float> bounds, bool outlineHovered)
{
    // Half the height caps the radius, so a low button gets round ends.
    fillAndStrokeThemed(g, bounds, std::min(bounds.getHeight() / 2.0f, Theme::cornerRadius), ThemeColour::raised,
                        outlineHovered ? ThemeColour::outlineHover : ThemeColour::outline);
}

juce::Path speakerGlyphPath()
{
    juce::Path path;
    path.addRectangle(7.125f, 8.75f, 3.9f, 6.5f);
    // The tip at x = 10.375 lies inside the rectangle, which ends at 11.025, so the shapes join
    // without a gap. Both are centred on y = 12, the middle of the grid.
    path.addTriangle(10.375f, 12.0f, 16.875f, 4.85f, 16.875f, 19.15f);
    return path;
}

SpeakerToggle::SpeakerToggle(const juce::String& name, bool initiallyOn) : Button(name)
{
    initToggle(*this, name, name, initiallyOn);
}

void SpeakerToggle::paintButton(juce::Graphics& g, bool highlighted, bool)
{
    const auto bounds = getLocalBounds().toFloat();
    paintMapButtonFace(g, bounds, highlighted);
    g.setColour(themeColour(getToggleState() ? ThemeColour::accent : ThemeColour::textMuted));
    g.fillPath(speakerGlyphPath(), GlyphSquare::in(bounds).transform());
}

std::unique_ptr<juce::AccessibilityHandler> SpeakerToggle::createAccessibilityHandler()
{
    return accessibilityFor(*this, juce::AccessibilityRole::toggleButton);
}

HeatmapToggle::HeatmapToggle(const juce::String& name, bool initiallyOn) : Button(name)
{
    // The title that assistive technology reads is fixed, whatever name the owner passes.
    initToggle(*this, name, "Heatmap", initiallyOn);
    setComponentTag(*this, "Heatmap");
}

double HeatmapToggle::dotHeat(int row, int column) noexcept
{
    // Falls by 0.5 for each step away from the middle cell: 1 in the centre, 0.5 at the edges, 0
    // in the corners. Row and column must lie in 0 to 2, or the heat turns negative.
    return 1.0 - 0.5 * (std::abs(row - 1) + std::abs(column - 1));
}

void HeatmapToggle::paintButton(juce::Graphics& g, bool highlighted, bool)
{
    const auto bounds = getLocalBounds().toFloat();
    paintMapButtonFace(g, bounds, highlighted);
    const auto square = GlyphSquare::in(bounds);
    const float diameter = 4.5f * square.unit;
    const auto off = themeColour(ThemeColour::textMuted);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const double heat = dotHeat(i, j);
            // When off, the same pattern shows as opacity: 1 in the centre, 0.725 at the edges and
            // 0.45 in the corners. The cast selects the 0 to 255 overload of withAlpha over the
            // one that takes a float.
            g.setColour(getToggleState() ? heatColour(heat).withAlpha(static_cast<juce::uint8>(255))
                                         : off.withMultipliedAlpha(static_cast<float>(0.45 + 0.55 * heat)));
            const auto centre = square.at(3.75f + 6.0f * j, 3.75f + 6.0f * i);
            g.fillEllipse(juce::Rectangle<float>(diameter, diameter).withCentre(centre));
        }
}

std::unique_ptr<juce::AccessibilityHandler> HeatmapToggle::createAccessibilityHandler()
{
    return accessibilityFor(*this, juce::AccessibilityRole::toggleButton);
}

} // namespace bt6::ui::library

namespace bt6::ui::community {

// Apart from the first head these are open curves, meant to be stroked and not filled.
juce::Path communityGlyphPath()
{
    juce::Path path;
    path.addEllipse(5.8f, 5.3f, 6.4f, 6.4f);
    path.startNewSubPath(3.0f, 19.5f);
    path.cubicTo(3.0f, 16.2f, 5.7f, 14.0f, 9.0f, 14.0f);
    path.cubicTo(12.3f, 14.0f, 15.0f, 16.2f, 15.0f, 19.5f);
    // JUCE measures angles clockwise from the top, so 0.254 to 2.887 traces the right-hand side of
    // the second head and leaves it open towards the first.
    path.addCentredArc(14.52f, 8.5f, 3.1f, 3.1f, 0.0f, 0.254f, 2.887f, true);
    path.lineTo(17.2f, 14.3f);
    path.cubicTo(19.5f, 14.9f, 21.0f, 16.8f, 21.0f, 19.5f);
    return path;
}

CommunityMapToggle::CommunityMapToggle() : Button("Library map community")
{
    setTitle("Community");
    setClickingTogglesState(true);
    setComponentTag(*this, "Community");
}

void CommunityMapToggle::paintButton(juce::Graphics& g, bool highlighted, bool)
{
    const auto bounds = getLocalBounds().toFloat();
    const bool on = getToggleState();
    const float radius = std::min(bounds.getHeight() / 2.0f, Theme::cornerRadius);
    g.setColour(themeColour(ThemeColour::raised));
    g.fillRoundedRectangle(bounds, radius);
    // The on state is tested first, so a button that is on keeps its look under the pointer.
    g.setColour(themeColour(on ? ThemeColour::text : highlighted ? ThemeColour::outlineHover : ThemeColour::outline));
    // Inset by half the line width, which keeps the 1 unit outline inside the bounds.
    g.drawRoundedRectangle(bounds.reduced(0.5f), radius, 1.0f);

    const auto square = library::GlyphSquare::in(bounds);
    // The design is shrunk to 0.71 about the square's middle.
    const auto placement = juce::AffineTransform::scale(0.71f).translated(3.48f, 3.48f).followedBy(square.transform());
    g.setColour(themeColour(on ? ThemeColour::text : highlighted ? ThemeColour::textStrong : ThemeColour::textMuted));
    // The shrunk grid measures 24 * 0.71 = 17.04, so 3.48 on each side keeps it centred. The
    // transform applies to the path and not to the line's thickness, which is why the width is
    // multiplied by square.unit separately.
    g.strokePath(communityGlyphPath(), roundStroke(1.136f * square.unit), placement);
}

std::unique_ptr<juce::AccessibilityHandler> CommunityMapToggle::createAccessibilityHandler()
{
    return accessibilityFor(*this, juce::AccessibilityRole::toggleButton);
}

} // namespace bt6::ui::community
