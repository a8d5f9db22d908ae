/*
 * Measures and draws a short text inside a pill, on one line or wrapped. Setters only repaint, so
 * the owner has to ask for the width again and resize the pill after a change. The measuring
 * methods and paint share the font, the margin and the wrapsAt test, which keeps the reported size
 * in step with the drawing.
 */
#include "ui/widgets/displays/B6StatePill.h"

#include "ui/widgets/theme/Paint.h"

namespace bt6::ui::widgets {
namespace {

constexpr int margin = 12;

} // namespace

B6StatePill::B6StatePill(const juce::String& state, const juce::String& name)
    : TitledComponent(name, juce::AccessibilityRole::staticText), text(state)
{
    setInterceptsMouseClicks(false, false);
}

void B6StatePill::setText(const juce::String& state)
{
    if (std::exchange(text, state) != state)
        repaint();
}

void B6StatePill::setLargeText()
{
    typeSpec = type::title;
    repaint();
}

void B6StatePill::setTwoLines()
{
    maxLines = 2;
    repaint();
}

juce::Font B6StatePill::font() const
{
    return makeFont(typeSpec.value_or(type::caps));
}

int B6StatePill::bestWidth() const
{
    return textWidthCeil(text, font()) + 2 * margin;
}

bool B6StatePill::wrapsAt(int width) const
{
    return maxLines > 1 && width < bestWidth();
}

juce::GlyphArrangement B6StatePill::wrappedText(int width) const
{
    constexpr float unlimitedHeight = 1000.0f;
    juce::GlyphArrangement glyphs;
    // The scale of 1 forbids squeezing the glyphs, so the text wraps instead. Paint passes the
    // same scale and line limit. The width is kept at 1 or more for very narrow pills.
    glyphs.addFittedText(font(), text, 0.0f, 0.0f, static_cast<float>(std::max(width - 2 * margin, 1)), unlimitedHeight,
                         juce::Justification::centredTop, maxLines, 1.0f);
    return glyphs;
}

int B6StatePill::usedWidth(int availableWidth) const
{
    if (!wrapsAt(availableWidth))
        return std::min(availableWidth, bestWidth());

    const float widestLine = wrappedText(availableWidth).getBoundingBox(0, -1, true).getWidth();
    // Wrapping can free space: with 100 available and a widest line of 70, the pill needs 70 + 24
    // = 94.
    return std::min(static_cast<int>(std::ceil(widestLine)) + 2 * margin, availableWidth);
}

int B6StatePill::lineCount(int availableWidth) const
{
    if (!wrapsAt(availableWidth))
        return 1;

    int lines = 0;
    std::optional<float> baseline;
    for (const auto& glyph : wrappedText(availableWidth)) {
        // A new baseline means a new line; the tolerance absorbs rounding.
        if (!baseline || std::abs(glyph.getBaselineY() - *baseline) > 0.5f) {
            baseline = glyph.getBaselineY();
            ++lines;
        }
    }
    // Empty text has no glyphs but still counts as one line. The upper bound is above 1 here,
    // since wrapsAt requires it.
    return std::clamp(lines, 1, maxLines);
}

void B6StatePill::paint(juce::Graphics& g)
{
    const ScopedDisabledLayer layer(g, *this);
    const auto box = getLocalBounds().toFloat();
    fillAndStrokeThemed(g, box, cornerRadiusFor(box, Theme::pillRadius), ThemeColour::backgroundAlt, ThemeColour::outline);

    const auto area = getLocalBounds().reduced(margin, 0);
    g.setColour(themeColour(ThemeColour::text));
    g.setFont(font());
    if (wrapsAt(getWidth()))
        g.drawFittedText(text, area, juce::Justification::centred, maxLines, 1.0f);
    else
        g.drawText(text, area, juce::Justification::centred, false);
}

} // namespace bt6::ui::widgets
