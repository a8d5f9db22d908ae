/*
 * Turns a text style into a JUCE font and measures text with it. The overloads that take a style
 * build the font through the same function, so measured widths match text drawn with that font.
 */
#include "ui/widgets/theme/TypeSpec.h"

#include <cmath>

namespace bt6::ui {

juce::Font makeFont(const TypeSpec& spec)
{
    constexpr int boldWeight = 700;

    // The family has no style called "Regular"; asking for one would pick any of its faces.
    const juce::FontOptions options(typefaceName, spec.weight >= boldWeight ? "Bold" : "Book", spec.size);
    // JUCE takes the kerning factor as a share of the font height, so the pixels are divided by
    // the size: 1.5 at size 13 gives about 0.115. The size check keeps the division away from
    // zero.
    const bool tracked = spec.tracking > 0.0f && spec.size > 0.0f;
    return options.withKerningFactor(tracked ? spec.tracking / spec.size : 0.0f);
}

float textWidth(const juce::String& text, const juce::Font& font)
{
    return juce::GlyphArrangement::getStringWidth(font, text);
}

float textWidth(const juce::String& text, const TypeSpec& spec)
{
    return textWidth(text, makeFont(spec));
}

int textWidthCeil(const juce::String& text, const juce::Font& font)
{
    // Rounded up so that the last fraction of a pixel still fits: 41.2 becomes 42.
    return static_cast<int>(std::ceil(textWidth(text, font)));
}

int textWidthCeil(const juce::String& text, const TypeSpec& spec)
{
    return textWidthCeil(text, makeFont(spec));
}

} // namespace bt6::ui
