/*
 * Draws the word mark in two colours, the digit in the accent, with a smaller or larger text style
 * that the compact flag picks; a change of the flag repaints.
 */
#include "ui/shell/frame/BrandLabel.h"

#include "ui/widgets/theme/Paint.h"

namespace bt6::ui::shell {

BrandLabel::BrandLabel() : TitledComponent("Brontal 6", juce::AccessibilityRole::staticText)
{
    setName("Brand");
    setInterceptsMouseClicks(false, false);
}

void BrandLabel::setCompact(bool shouldBeCompact)
{
    if (std::exchange(compact, shouldBeCompact) != shouldBeCompact)
        repaint();
}

int BrandLabel::preferredWidth()
{
    return textWidthCeil("BRONTAL6", type::headline) + 10;
}

void BrandLabel::paint(juce::Graphics& g)
{
    const auto style = compact ? type::headline : type::display;
    auto area = getLocalBounds();
    paintText(g, "BRONTAL", style, ThemeColour::textStrong, area.removeFromLeft(textWidthCeil("BRONTAL", style)));
    // The digit gets what the word has left of the width, so it follows directly after it.
    paintText(g, "6", style, ThemeColour::accent, area);
}

} // namespace bt6::ui::shell
