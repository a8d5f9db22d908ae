/*
 * Draws a one-line key to the waveform marks from right to left, so that it ends at the right edge
 * whatever the width. `preferredWidth` adds up the same texts and gaps that `paint` walks through,
 * so a change to one needs the same change in the other.
 */
#include "ui/edit/panels/WaveLegend.h"

#include "core/Utf8.h"
#include "ui/widgets/theme/Paint.h"

namespace bt6::ui::edit {
namespace {

struct Item {
    std::string_view glyph, text;
};

constexpr Item removed{"✕", "REMOVED"}, detected{"▼", "DETECTED"};
constexpr int glyphGap = 4, itemGap = 10;

int widthOf(std::string_view text)
{
    return textWidthCeil(core::utf8(text), type::label);
}

int widthOf(Item item)
{
    return widthOf(item.glyph) + glyphGap + widthOf(item.text);
}

} // namespace

WaveLegend::WaveLegend() : TitledComponent("Wave legend", juce::AccessibilityRole::staticText)
{
    setInterceptsMouseClicks(false, false);
}

int WaveLegend::preferredWidth()
{
    return widthOf(detected) + itemGap + widthOf(removed);
}

void WaveLegend::setLaneAccent(int lane)
{
    // `std::exchange` stores the new lane and returns the old one, so an unchanged lane costs no
    // repaint.
    if (std::exchange(laneAccent, lane) != lane)
        repaint();
}

void WaveLegend::paint(juce::Graphics& g)
{
    g.setFont(makeFont(type::label));
    int right = getWidth();
    const auto draw = [&](std::string_view text, juce::Colour colour, int gapBefore) {
        const int width = widthOf(text);
        g.setColour(colour);
        // The box is two pixels wider than the measured text, but `right` moves by the measured
        // width alone.
        g.drawText(core::utf8(text), right - width, 0, width + 2, getHeight(), juce::Justification::centredLeft, false);
        right -= width + gapBefore;
    };
    draw(removed.text, themeColour(ThemeColour::textMuted), glyphGap);
    draw(removed.glyph, themeColour(ThemeColour::danger), itemGap);
    draw(detected.text, themeColour(ThemeColour::textMuted), glyphGap);
    // The gap after this last piece is not used.
    draw(detected.glyph, accentColour(laneAccent), itemGap);
}

} // namespace bt6::ui::edit
