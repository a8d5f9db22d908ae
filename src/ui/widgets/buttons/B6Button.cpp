/*
 * Paints a text or glyph button from its public fields and computes the width that its content
 * wants. textFont() serves both bestWidth() and paintButton(), so measuring and drawing agree on
 * the size. coloursFor() turns variant, flags and pointer state into one set of three colours.
 * Fields written directly show at the next repaint.
 */
#include "ui/widgets/buttons/B6Button.h"

#include "core/Utf8.h"
#include "ui/widgets/services/Accessibility.h"

namespace bt6::ui::widgets {

B6Button::B6Button(const juce::String& caption, Variant look) : Button(caption), variant(look)
{
    setTitle(caption);
}

void B6Button::setCaption(const juce::String& caption)
{
    setButtonText(caption);
    setNameAndTitle(*this, caption);
}

void B6Button::setLit(bool shouldBeLit)
{
    lit = shouldBeLit;
    repaint();
}

void B6Button::setGlyph(std::optional<GlyphKind> kind)
{
    glyph = kind;
    repaint();
}

void B6Button::setElide()
{
    elide = true;
    repaint();
}

juce::Font B6Button::textFont() const
{
    // A typeSpec wins over the variant's style, but fontScale still applies to it.
    const auto font = makeFont(typeSpec.value_or(variant == Variant::Raised ? type::buttonSmall : type::button));
    return font.withHeight(font.getHeight() * fontScale);
}

int B6Button::bestWidth() const
{
    const auto font = textFont();
    const float content = glyph ? glyphAspect(*glyph) * font.getHeight() : textWidth(getButtonText(), font);
    // Rounding up avoids cutting the last fraction of a pixel: content of 50.2 with margins of 14
    // gives 79.
    return static_cast<int>(std::ceil(content + 2.0 * hPad));
}

B6Button::Colours B6Button::coloursFor(bool highlighted, bool down) const
{
    const auto accent = themeColour(ThemeColour::accent);
    // The order of these tests sets the precedence. Primary ignores lit and danger, and it is the
    // one look that reacts to being pressed.
    if (variant == Variant::Primary)
        return {accent.withMultipliedAlpha(down ? 0.85f : 1.0f), accent, themeColour(ThemeColour::textOnAccent)};

    const bool outlined = variant == Variant::Outlined;
    // An outlined button shows lit even when it is dangerous, while a raised one keeps its danger
    // colours.
    if (lit && (outlined || !danger))
        return {themeColour(ThemeColour::accentWash), accent, accent};

    const auto fill = themeColour(outlined ? fillColour : ThemeColour::raised);
    if (danger)
        return {fill, themeColour(ThemeColour::danger, 0x99), themeColour(ThemeColour::danger)};
    if (highlighted)
        return {fill, themeColour(ThemeColour::outlineHover), themeColour(ThemeColour::textStrong)};
    return {fill, themeColour(ThemeColour::outline), themeColour(ThemeColour::text)};
}

void B6Button::paintButton(juce::Graphics& g, bool highlighted, bool down)
{
    const ScopedDisabledLayer layer(g, *this);
    const auto box = getLocalBounds().toFloat();
    const auto colours = coloursFor(highlighted, down);
    fillAndStroke(g, box, cornerRadiusFor(box), colours.fill, colours.outline);

    const auto font = textFont();
    g.setColour(colours.text);
    g.setFont(font);
    // A glyph replaces the text altogether. The eliding branch leaves out the trailing ellipsis,
    // because drawText adds its own when the text is too long.
    if (glyph)
        g.fillPath(glyphPath(*glyph, box, font.getHeight()));
    else if (elide)
        g.drawText(getButtonText(), getLocalBounds().reduced(static_cast<int>(hPad), 0), juce::Justification::centred);
    else
        g.drawText(getButtonText() + core::utf8(trailingEllipsis ? "…" : ""), box, juce::Justification::centred, false);
}

} // namespace bt6::ui::widgets
