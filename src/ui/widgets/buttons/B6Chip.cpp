/*
 * Paints a toggling chip as an outline with text or a glyph, optionally led by a lane-coloured
 * dot. bestWidth() and paintButton() share the margin constants, so a change to one must keep the
 * other in step.
 */
#include "ui/widgets/buttons/B6Chip.h"

namespace bt6::ui::widgets {
namespace {

constexpr float margin = 12.0f;
constexpr float dotRoom = 12.0f;

} // namespace

B6Chip::B6Chip(const juce::String& caption) : Button(caption)
{
    setTitle(caption);
    setClickingTogglesState(true);
}

int B6Chip::bestWidth() const
{
    const float content = glyph ? glyphAspect(*glyph) * type::caps.size : textWidth(getButtonText(), type::caps);
    // Text 40 wide needs 64 without a lane and 76 with one.
    return static_cast<int>(std::ceil(content + 2.0f * margin + (lane < 0 ? 0.0f : dotRoom)));
}

void B6Chip::paintButton(juce::Graphics& g, bool highlighted, bool)
{
    const ScopedDisabledLayer layer(g, *this);
    const bool on = getToggleState(), hasLane = lane >= 0;
    const auto mark = hasLane ? accentColour(lane) : themeColour(ThemeColour::text);

    auto area = getLocalBounds().toFloat();
    // When on, the outline takes the mark's colour and gets thicker, and hovering no longer
    // changes it.
    g.setColour(on ? mark : themeColour(highlighted ? ThemeColour::outlineHover : ThemeColour::outline));
    strokeInside(g, area, cornerRadiusFor(area, shape == Shape::Rounded ? Theme::cornerRadius : Theme::pillRadius),
                 on ? 1.5f : 1.0f);
    if (hasLane) {
        fillDot(g, {14.5f, area.getCentreY()}, mark);
        // The text starts at 24 and stops 12 before the right edge, which leaves 40 of a 76 wide
        // chip.
        area = area.withTrimmedLeft(margin + dotRoom).withTrimmedRight(margin);
    }

    g.setColour(themeColour(on || highlighted ? ThemeColour::textStrong : ThemeColour::text));
    g.setFont(makeFont(type::caps));
    if (glyph)
        g.fillPath(glyphPath(*glyph, area, type::caps.size));
    else
        g.drawText(getButtonText(), area, hasLane ? juce::Justification::centredLeft : juce::Justification::centred,
                   false);
}

} // namespace bt6::ui::widgets
