/*
 * Shows seven waveform buttons in a row and stores the clicked one in the edited record. Clicks,
 * the tooltip and the drawing all work from cellWidth, so what is hit is what is seen. A click
 * sets the record's wave to the cell's index and pushes the record; paint then finds the selected
 * cell by comparing that value.
 */
#include "ui/synthed/overlay/WaveRow.h"

#include "ui/synthed/logic/GlyphPath.h"
#include "ui/widgets/services/Accessibility.h"
#include "ui/widgets/theme/Paint.h"
#include "ui/widgets/theme/Theme.h"

namespace bt6::ui::synthed {

WaveRow::WaveRow(SynthEditing& owner) : editing(owner)
{
    setName("Wave selector");
    setTitle("Waveform selector");
}

std::unique_ptr<juce::AccessibilityHandler> WaveRow::createAccessibilityHandler()
{
    return accessibilityFor(*this, juce::AccessibilityRole::radioButton);
}

int WaveRow::cellAt(float x) const
{
    // Whole-pixel cells leave a rest at the right. At a width of 100 the cells are 14 wide, so x =
    // 30 is cell 2, while x = 99 would be cell 7 and is clamped to 6.
    return std::clamp(static_cast<int>(x) / cellWidth(), 0, 6);
}

void WaveRow::mouseUp(const juce::MouseEvent& event)
{
    // The release reaches the row even when the pointer has left it, so letting go outside cancels
    // the click.
    if (!getLocalBounds().contains(event.getPosition()))
        return;
    editing.editedRecord().wave = static_cast<std::uint8_t>(cellAt(event.position.x));
    editing.pushRecord();
    repaint();
}

juce::String WaveRow::getTooltip()
{
    const auto mouse = getMouseXYRelative();
    // Over the leftover pixels to the right of the seventh cell the general text appears, although
    // a click there still picks the last shape.
    if (getLocalBounds().contains(mouse) && mouse.x < cellWidth() * 7)
        return juce::String(logic::waveGlyph(cellAt(static_cast<float>(mouse.x))).name.data());
    return "Wave shape: the six classic shapes and CLUSTER, the 808 six-square metal cluster.";
}

void WaveRow::paint(juce::Graphics& g)
{
    const int width = cellWidth();
    const auto accent = Theme::instance().laneColour(editing.editedLane());
    for (int i = 0; i < 7; ++i) {
        const juce::Rectangle<float> cell(static_cast<float>(width * i + 2), 2.0f,
                                          static_cast<float>(std::max(width - 4, 0)),
                                          static_cast<float>(std::max(getHeight() - 4, 0)));
        const float radius = cornerRadiusFor(cell, Theme::smallRadius);
        const bool selected = editing.editedRecord().wave == i;
        if (selected) {
            g.setColour(themeColour(ThemeColour::well));
            g.fillRoundedRectangle(cell, radius);
            g.setColour(accent);
            g.drawRoundedRectangle(cell.reduced(0.75f), radius, 1.5f);
        } else {
            fillAndStrokeThemed(g, cell, radius, ThemeColour::raised, ThemeColour::outline);
        }
        // The smaller ratio fits the glyph into the cell with 4 pixels free on each side and keeps
        // its proportions.
        const float s = std::min(std::max(cell.getHeight() - 8.0f, 0.0f) / logic::glyphBoxHeight,
                                 std::max(cell.getWidth() - 8.0f, 0.0f) / logic::glyphBoxWidth);
        const auto centre = cell.reduced(4.0f).getCentre();
        // The box's centre must go to the origin before scaling, or the scale would also shift the
        // glyph away from the cell's centre.
        const auto placement = juce::AffineTransform::translation(-logic::glyphBoxWidth / 2.0f, -logic::glyphBoxHeight / 2.0f)
                                   .scaled(s)
                                   .translated(centre);
        g.setColour(selected ? accent : themeColour(ThemeColour::textMuted));
        // The transform acts on the path before it is stroked and leaves the pen width alone, so
        // the width is scaled by hand.
        g.strokePath(logic::waveGlyphPath(i), roundStroke(1.8f * s), placement);
    }
}

} // namespace bt6::ui::synthed
