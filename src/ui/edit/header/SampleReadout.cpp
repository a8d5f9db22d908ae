/*
 * Draws a fixed label followed by a name and a detail, and shows the full text on hovering. The
 * painting, the hover name and the hit test all build on `valueArea` and `nameWidth`, so what
 * reacts to the mouse matches what is drawn.
 */
#include "ui/edit/header/SampleReadout.h"

#include "ui/widgets/displays/B6HoverName.h"
#include "ui/widgets/theme/Paint.h"

namespace bt6::ui::edit {
namespace {

constexpr const char* label = "SAMPLE:";
constexpr int labelGap = 8;

} // namespace

SampleReadout::SampleReadout() : TitledComponent("Sample readout", juce::AccessibilityRole::staticText) {}

void SampleReadout::setTexts(const juce::String& name, const juce::String& detail, const juce::String& full)
{
    // Unchanged texts cost no repaint, and a hover name on show stays up through repeated calls.
    if (name == nameText && detail == detailText && full == fullText)
        return;
    nameText = name;
    detailText = detail;
    fullText = full;
    setDescription(full);
    setVisible(full.isNotEmpty());
    // An open hover name would still show the old text.
    widgets::hideHoverNameFor(*this);
    repaint();
}

void SampleReadout::mouseEnter(const juce::MouseEvent&)
{
    const auto font = makeFont(type::bodyStrong);
    const auto line = valueArea().withSizeKeepingCentre(valueArea().getWidth(), juce::roundToInt(font.getHeight()));
    widgets::showHoverNameFor(*this, line, fullText, font, themeColour(ThemeColour::textStrong));
}

void SampleReadout::mouseExit(const juce::MouseEvent&)
{
    widgets::hideHoverNameFor(*this);
}

void SampleReadout::paint(juce::Graphics& g)
{
    paintText(g, label, type::caps, ThemeColour::textMuted, getLocalBounds());

    auto area = valueArea();
    // The name takes its width first, so the detail starts right where the name ends.
    const auto nameArea = area.removeFromLeft(nameWidth());
    for (const auto& [text, textArea] : {std::pair(nameText, nameArea), std::pair(detailText, area)})
        paintText(g, text, type::bodyStrong, ThemeColour::textStrong, textArea, juce::Justification::centredLeft,
                  Overflow::Ellipsis);
}

juce::Rectangle<int> SampleReadout::valueArea() const
{
    // In a readout narrower than the label the area shrinks to nothing at the right edge.
    return getLocalBounds().withLeft(std::min(textWidthCeil(label, type::caps) + labelGap, getWidth()));
}

// Ends with the text, so the empty space to its right does not react to the mouse.
juce::Rectangle<int> SampleReadout::shownArea() const
{
    return valueArea().removeFromLeft(nameWidth() + textWidthCeil(detailText, type::bodyStrong));
}

int SampleReadout::nameWidth() const
{
    // With 300 pixels and a detail of 80, a name of 250 is cut to 220. A detail of 320 leaves -20,
    // which becomes 0.
    const int room = valueArea().getWidth() - textWidthCeil(detailText, type::bodyStrong);
    return std::max(0, std::min(textWidthCeil(nameText, type::bodyStrong), room));
}

} // namespace bt6::ui::edit
