/*
 * Draws a rounded track and, over it, a bar whose height is the level's share of the whole.
 */
#include "ui/widgets/displays/B6Meter.h"

#include "ui/widgets/theme/Paint.h"

namespace bt6::ui::widgets {

B6Meter::B6Meter(const juce::String& name) : TitledComponent(name, juce::AccessibilityRole::progressBar)
{
    setInterceptsMouseClicks(false, false);
}

void B6Meter::paint(juce::Graphics& g)
{
    const ScopedDisabledLayer layer(g, *this);
    const auto box = getLocalBounds().toFloat();
    fillAndStrokeThemed(g, box, std::min(box.getWidth() / 2.0f, Theme::pillRadius), ThemeColour::well, ThemeColour::divider);

    // At level 0.25 a meter 80 high gets a 20-pixel bar; the inset leaves the track's outline
    // visible at the sides.
    const auto bar = box.reduced(1.0f, 0.0f).removeFromBottom(box.getHeight() * level);
    if (bar.getHeight() > 0.5f) {
        g.setColour(accentColour(accentLane));
        g.fillRoundedRectangle(bar, std::min(bar.getWidth() / 2.0f, Theme::pillRadius));
    }
}

} // namespace bt6::ui::widgets
