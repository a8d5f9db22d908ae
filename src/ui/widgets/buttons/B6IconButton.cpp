/*
 * Paints an icon or a single character, with an optional frame and label. The frame and the symbol
 * get their colours from two separate functions, both of which put danger before lit and lit
 * before hover. The symbol's colour is also used for the label.
 */
#include "ui/widgets/buttons/B6IconButton.h"

namespace bt6::ui::widgets {

B6IconButton::B6IconButton(Icon kind, const juce::String& name, Variant look) : Button(name), variant(look), icon(kind)
{
    setTitle(name);
}

B6IconButton::B6IconButton(char character, const juce::String& name) : B6IconButton(Icon::Letter, name)
{
    // The range is checked here, once, so painting can rely on a drawable character. Lower-case
    // letters are not converted: 'a' shows as '?'.
    const bool drawable = (character >= 'A' && character <= 'Z') || (character >= '0' && character <= '9');
    letter = drawable ? character : '?';
}

void B6IconButton::setIcon(Icon kind)
{
    icon = kind;
    repaint();
}

void B6IconButton::setLit(bool shouldBeLit)
{
    lit = shouldBeLit;
    repaint();
}

ThemeColour B6IconButton::iconColour(bool highlighted) const
{
    if (danger)
        return ThemeColour::danger;
    if (lit && neutralLit)
        return ThemeColour::text;
    // Without a frame the symbol itself must carry the lit accent. Framed variants fall through,
    // since frameColour() already shows it.
    if (lit && variant == Variant::Frameless)
        return ThemeColour::accent;
    if (highlighted)
        return ThemeColour::textStrong;
    return variant == Variant::FramedMuted ? ThemeColour::textMuted : ThemeColour::text;
}

juce::Colour B6IconButton::frameColour(bool highlighted) const
{
    if (danger)
        return themeColour(ThemeColour::danger, 0x99);
    if (lit)
        return themeColour(neutralLit ? ThemeColour::text : ThemeColour::accent);
    return themeColour(highlighted ? ThemeColour::outlineHover : ThemeColour::outline);
}

void B6IconButton::paintButton(juce::Graphics& g, bool highlighted, bool)
{
    const ScopedDisabledLayer layer(g, *this);
    const auto box = getLocalBounds().toFloat();
    if (variant != Variant::Frameless)
        fillAndStroke(g, box, cornerRadiusFor(box), themeColour(ThemeColour::raised), frameColour(highlighted));

    const auto colour = iconColour(highlighted);
    // With a label the symbol is centred in a square as wide as the button is high, and the text
    // begins where that square ends.
    const auto iconArea = label.isEmpty() ? getLocalBounds() : getLocalBounds().withWidth(getHeight());
    const float size = scale * (variant == Variant::Framed ? 17.5f : 16.25f);
    // The length of 1 is needed because a single char has no terminating zero.
    if (icon == Icon::Letter)
        paintText(g, juce::String(&letter, 1), {.size = size}, colour, iconArea, juce::Justification::centred);
    else
        paintIcon(g, icon, iconArea.toFloat(), themeColour(colour), size);

    if (label.isNotEmpty()) {
        // Adding 0.5 before the cast rounds to the nearest pixel: a height of 32 gives 8.64 and so
        // a margin of 9.
        const int rightMargin = static_cast<int>(0.27f * box.getHeight() + 0.5f);
        paintText(g, label, labelSpec, colour, getLocalBounds().withTrimmedLeft(getHeight()).withTrimmedRight(rightMargin));
    }
}

} // namespace bt6::ui::widgets
