/*
 * Paints an alert box from back to front: outline, background, icon, then text. The look's
 * override passes itself to the free function, which asks it for button height and font metrics,
 * so another look derived from `LookAndFeel_V4` can share the drawing.
 */
#include "ui/widgets/theme/StockLookAndFeel.h"

#include <algorithm>

namespace bt6::ui::widgets {
namespace {

// The alert window lays its text out this far right of its left edge when it has an icon, and this far down.
constexpr int alertIconColumn = 80;
constexpr int alertTextTop = 30;
// Inset and side take 64 of the 80 pixels in the icon column, which leaves 16 free before the
// text.
constexpr int alertIconInset = 16;
constexpr int alertIconSide = 48;
constexpr float alertCornerRadius = 4.0f;

// Builds the symbol and its sign as one path, so that a single fill paints both. Types other than
// warning and info get the question mark.
juce::Path alertIcon(juce::MessageBoxIconType type, juce::Rectangle<float> area, const juce::Font& signFont)
{
    juce::Path icon;
    char sign = '!';
    if (type == juce::MessageBoxIconType::WarningIcon) {
        icon.addTriangle(area.getCentreX(), area.getY(), area.getRight(), area.getBottom(), area.getX(),
                         area.getBottom());
        // Rounded before the sign is added, so the glyph keeps its own corners.
        icon = icon.createPathWithRoundedCorners(5.0f);
    } else {
        sign = type == juce::MessageBoxIconType::InfoIcon ? 'i' : '?';
        icon.addEllipse(area);
    }
    juce::GlyphArrangement glyphs;
    glyphs.addFittedText(signFont, juce::String::charToString(static_cast<juce::juce_wchar>(sign)), area.getX(),
                         area.getY(), area.getWidth(), area.getHeight(), juce::Justification::centred, false);
    glyphs.createPath(icon);
    // With even-odd filling the sign, lying inside the shape, becomes a hole through which the
    // background shows.
    icon.setUsingNonZeroWinding(false);
    return icon;
}

juce::Colour alertIconColour(juce::MessageBoxIconType type)
{
    return type == juce::MessageBoxIconType::WarningIcon ? juce::Colour(0x66ff2a00)
                                                         : juce::Colour(0xff00b0b9).withAlpha(0.4f);
}

} // namespace

void StockLookAndFeel::drawAlertBox(juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>&,
                                    juce::TextLayout& textLayout)
{
    drawAlertBoxWithIconInside(*this, g, alert, textLayout);
}

void drawAlertBoxWithIconInside(juce::LookAndFeel_V4& look, juce::Graphics& g, juce::AlertWindow& alert,
                                juce::TextLayout& textLayout)
{
    g.setColour(alert.findColour(juce::AlertWindow::outlineColourId));
    g.drawRoundedRectangle(alert.getLocalBounds().toFloat(), alertCornerRadius, 2.0f);

    const auto bounds = alert.getLocalBounds().reduced(1);
    // The clip stays reduced for whatever is drawn later in this context, here the icon and the
    // text.
    g.reduceClipRegion(bounds);
    g.setColour(alert.findColour(juce::AlertWindow::backgroundColourId));
    g.fillRoundedRectangle(bounds.toFloat(), alertCornerRadius);

    const auto type = alert.getAlertType();
    const bool hasIcon = type != juce::MessageBoxIconType::NoIcon;
    const juce::Rectangle<int> textBounds(bounds.getX() + (hasIcon ? alertIconColumn : 0), alertTextTop,
                                          bounds.getWidth(),
                                          bounds.getHeight() - look.getAlertWindowButtonHeight() - 20);
    if (hasIcon) {
        // The icon shrinks with a low window: a text height of 30 gives a side of 30, and a
        // negative height gives 0 instead of an inverted square.
        const int side = std::clamp(textBounds.getHeight(), 0, alertIconSide);
        const juce::Rectangle<int> area(bounds.getX() + alertIconInset, alertTextTop, side, side);
        const juce::Font signFont(
            look.withDefaultMetrics(juce::FontOptions(static_cast<float>(side) * 0.9f, juce::Font::bold)));
        g.setColour(alertIconColour(type));
        g.fillPath(alertIcon(type, area.toFloat(), signFont));
    }

    g.setColour(alert.findColour(juce::AlertWindow::textColourId));
    textLayout.draw(g, textBounds.toFloat());
}

} // namespace bt6::ui::widgets
