/*
 * Draws the drop hint, an accent outline around the whole parent with the label in a pill at its
 * centre, and shows or hides itself by whether the label is empty.
 */
#include "ui/editor/drops/DropAffordance.h"

#include "ui/widgets/theme/Paint.h"

namespace bt6::ui::editor {

DropAffordance::DropAffordance() : TitledComponent("Drop hint")
{
    // Lookups by mouse position pass through to the components it covers.
    setInterceptsMouseClicks(false, false);
}

void DropAffordance::setLabel(const juce::String& text)
{
    // Drag moves repeat the same text, so an unchanged label costs nothing. Past this point a
    // parent is required.
    if (std::exchange(label, text) == text)
        return;

    setVisible(label.isNotEmpty());
    // Taken afresh with each new label, so a resized parent is covered again.
    setBounds(getParentComponent()->getLocalBounds());
    toFront(false);
    repaint();
}

void DropAffordance::paint(juce::Graphics& g)
{
    constexpr float outlineInset = 8.0f, outlineThickness = 3.0f, pillOutlineThickness = 1.5f;
    constexpr int pillExtraWidth = 48, pillExtraHeight = 24;
    constexpr auto style = type::heading;

    g.setColour(themeColour(ThemeColour::accent));
    g.drawRoundedRectangle(getLocalBounds().toFloat().reduced(outlineInset), Theme::cornerRadius, outlineThickness);

    const auto pill = getLocalBounds().withSizeKeepingCentre(textWidthCeil(label, style) + pillExtraWidth,
                                                             juce::roundToInt(style.size) + pillExtraHeight);
    // Half the height gives fully round ends.
    const float radius = pill.toFloat().getHeight() / 2.0f;
    g.setColour(themeColour(ThemeColour::backgroundAlt));
    g.fillRoundedRectangle(pill.toFloat(), radius);
    g.setColour(themeColour(ThemeColour::accent));
    g.drawRoundedRectangle(pill.toFloat().reduced(0.5f), radius, pillOutlineThickness);
    paintText(g, label, style, ThemeColour::textStrong, pill, juce::Justification::centred, Overflow::Ellipsis);
}

} // namespace bt6::ui::editor
