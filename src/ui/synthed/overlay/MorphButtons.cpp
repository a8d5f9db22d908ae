/*
 * Draws the two buttons of the MORPH card, a power switch and the "Select..." button. Neither acts
 * by itself: MorphCard sets their click handlers, and the painting follows the toggle, hover and
 * pressed states.
 */
#include "ui/synthed/overlay/MorphButtons.h"

#include "ui/widgets/theme/DropChevron.h"
#include "ui/widgets/theme/Paint.h"
#include "ui/widgets/theme/Theme.h"

namespace bt6::ui::synthed {
namespace {

constexpr TypeSpec nameType = type::label;

} // namespace

using namespace morphskin;

SkinToggle::SkinToggle() : Button("Morph enable")
{
    setTitle("Morph enable");
    setButtonText("Morph enable");
    // The state flips before onClick runs, so the card's handler reads the new one.
    setClickingTogglesState(true);
}

void SkinToggle::paintButton(juce::Graphics& g, bool highlighted, bool)
{
    // The drawing is laid out for a height of 32 and scales from there. At 24, b is 0.75, and the
    // square starts at 3 and is 14.25 wide.
    const float b = static_cast<float>(getHeight()) / 32.0f;
    const bool on = getToggleState();
    const juce::Rectangle<float> square(4.0f * b, 4.0f * b, 19.0f * b, 19.0f * b);
    const float radius = std::min(9.5f * b, Theme::cornerRadius);
    g.setColour(juce::Colour(on ? onFill : offFill));
    g.fillRoundedRectangle(square, radius);
    g.setColour(on ? whiteAt(0x59) : highlighted ? juce::Colour(hoverOutline) : whiteAt(0x1A));
    g.drawRoundedRectangle(square.reduced(0.5f), radius, 1.0f);

    juce::Path power;
    // Angles run clockwise from the top in radians. The arc ends at 5.5632, which is a full turn
    // less 0.72, so the gap is centred on the top, where the vertical stroke goes.
    power.addCentredArc(13.5f * b, 14.0f * b, 4.0f * b, 4.0f * b, 0.0f, 0.72f, 5.5632f, true);
    power.startNewSubPath(13.5f * b, 8.5f * b);
    power.lineTo(13.5f * b, 13.5f * b);
    g.setColour(juce::Colour(on ? onText : highlighted ? hoverText : offText));
    // Never thinner than 1.2, which keeps the symbol legible on a small switch.
    g.strokePath(power, roundStroke(std::max(1.6f * b, 1.2f)));
}

SelectButton::SelectButton() : Button("Select morph")
{
    setTitle("Select morph");
}

void SelectButton::paintButton(juce::Graphics& g, bool highlighted, bool down)
{
    const auto bounds = getLocalBounds().toFloat();
    const float radius = cornerRadiusFor(bounds);
    g.setColour(themeColour(ThemeColour::well));
    g.fillRoundedRectangle(bounds, radius);
    g.setColour(themeColour(highlighted ? ThemeColour::outlineHover : ThemeColour::outline));
    g.drawRoundedRectangle(bounds.reduced(0.5f), radius, 1.0f);
    // While pressed, the chevron and the text move down one pixel and the frame stays.
    widgets::drawDropChevron(g, bounds.translated(0.0f, down ? 1.0f : 0.0f));
    // A twelfth of the width, in whole pixels: 120 gives 10. Below a width of 36 it is 2.
    const float inset = getWidth() / 12 < 3 ? 2.0f : static_cast<float>(getWidth() / 12);
    g.setColour(themeColour(ThemeColour::textStrong));
    g.setFont(makeFont(nameType));
    g.drawText("Select...", bounds.reduced(inset, 0.0f).translated(0.0f, down ? 1.0f : 0.0f),
               juce::Justification::centredLeft, false);
}

} // namespace bt6::ui::synthed
