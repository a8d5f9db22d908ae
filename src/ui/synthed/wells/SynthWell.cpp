/*
 * Provides the base of the synth plots: the bound record, the coordinate scales and the drawing
 * helpers, plus free functions that drive knobs. An owner passes a record through setState, which
 * stores it and asks for a repaint; derived classes then read it while painting. Edits travel the
 * other way, through setKnob and resetKnob, whose notifications reach the knob's listeners before
 * the call returns.
 */
#include "ui/synthed/wells/SynthWell.h"

#include "core/Utf8.h"
#include "ui/widgets/services/Accessibility.h"

#include <cmath>

namespace bt6::ui::synthed {

// The ends are handled before the conversion, so a value outside 0..1 cannot wrap around in the
// byte. In between it rounds: 0.5 gives 127.5 and so 128.
juce::uint8 alphaByte(float alpha)
{
    if (alpha <= 0.0f)
        return 0;
    if (alpha >= 1.0f)
        return 255;
    return static_cast<juce::uint8>(std::lround(alpha * 255.0f));
}

// The slider applies its own range and step to the value, so what it ends up holding can differ
// from the argument.
void setKnob(juce::Slider* knob, double value)
{
    if (knob != nullptr)
        knob->setValue(value, juce::sendNotificationSync);
}

void resetKnob(juce::Slider* knob)
{
    if (knob != nullptr && knob->isDoubleClickReturnEnabled())
        knob->setValue(knob->getDoubleClickReturnValue(), juce::sendNotificationSync);
}

// Paints an opaque plate in the plot's colour behind the text, so it belongs after the curves,
// which would otherwise run through the letters.
void drawUnitBadge(juce::Graphics& g, const juce::String& text, juce::Rectangle<float> plot, float baseline)
{
    const int right = static_cast<int>(std::trunc(plot.getRight()));
    const auto font = makeFont(type::caps);
    // The extra 6 pixels are 3 on either side; the text box below ends 3 pixels short of the
    // plot's right edge to match.
    const float width = textWidth(text, font) + 6.0f;
    const juce::Rectangle<float> box(static_cast<float>(right) - width, baseline - 12.0f, width, 12.0f);
    g.setColour(themeColour(ThemeColour::plot));
    g.fillRoundedRectangle(box, std::min(6.0f, Theme::smallRadius));
    g.setColour(themeColour(ThemeColour::textMuted));
    g.setFont(font);
    g.drawText(text, juce::Rectangle<int>(right - 26, static_cast<int>(baseline) - 12, 23, 12),
               juce::Justification::centredRight, false);
}

SynthWell::SynthWell(const juce::String& name, std::string_view tooltip)
{
    setName(name);
    setTitle(name);
    setTooltip(core::utf8(tooltip));
}

// Keeps the pointer without copying, so the record must outlive its use here or be replaced, with
// null if need be. Later changes to the record do not repaint the well by themselves.
void SynthWell::setState(const state::LaneSynthState* record, int laneIndex, double rate)
{
    state = record;
    lane = laneIndex;
    sampleRate = rate > 0.0 ? rate : 44100.0;
    repaint();
}

std::unique_ptr<juce::AccessibilityHandler> SynthWell::createAccessibilityHandler()
{
    return accessibilityFor(*this, juce::AccessibilityRole::slider);
}

void SynthWell::paintWell(juce::Graphics& g) const
{
    const auto bounds = getLocalBounds().toFloat();
    fillAndStrokeThemed(g, bounds, cornerRadiusFor(bounds), ThemeColour::plot, ThemeColour::divider);
}

void SynthWell::drawGuideLine(juce::Graphics& g, float x1, float y1, float x2, float y2, float alpha) const
{
    g.setColour(themeColour(ThemeColour::divider, alphaByte(alpha)));
    g.drawLine(x1, y1, x2, y2, 1.0f);
}

void SynthWell::drawLabel(juce::Graphics& g, const juce::String& text, juce::Rectangle<int> box,
                          juce::Justification justification, ThemeColour colour) const
{
    g.setColour(themeColour(colour));
    g.setFont(makeFont(type::caps));
    g.drawText(text, box, justification, false);
}

// The label is 44 pixels wide and centred on the tick unless that would cross a side of the plot,
// where it is set flush with that side. If the right side is at 307, a tick there gets a box from
// 263 to 307.
void SynthWell::drawTickLabel(juce::Graphics& g, const juce::String& text, float x, logic::PlotArea area) const
{
    const int ix = static_cast<int>(std::lround(x));
    const int left = static_cast<int>(logic::PlotArea::left);
    const int right = static_cast<int>(logic::PlotArea::left + area.width);
    const int top = static_cast<int>(area.bottom());
    if (ix - 22 < left)
        drawLabel(g, text, {left, top, 44, 12}, juce::Justification::centredLeft, ThemeColour::textMuted);
    else if (ix + 22 > right)
        drawLabel(g, text, {right - 44, top, 44, 12}, juce::Justification::centredRight, ThemeColour::textMuted);
    else
        drawLabel(g, text, {ix - 22, top, 44, 12}, juce::Justification::centred, ThemeColour::textMuted);
}

// Frequencies outside the axis are held at its ends, which also keeps the logarithm away from 0
// and negative input. 1000 Hz lies at log(50) / log(1000), about 57 % of the width.
float SynthWell::frequencyX(logic::PlotArea area, double hz)
{
    const double f = std::clamp(hz, 20.0, 20000.0);
    return static_cast<float>(logic::PlotArea::left + area.width * std::log(f / 20.0) / std::log(1000.0));
}

// The scale spans 60 dB, so 0 dB lies at 48 / 60 = 0.8 of the height; levels beyond either end are
// drawn on the edge.
float SynthWell::levelY(logic::PlotArea area, double db)
{
    return static_cast<float>(area.bottom() - std::clamp((db + 48.0) / 60.0, 0.0, 1.0) * area.height);
}

void SynthWell::drawFrequencyGrid(juce::Graphics& g, logic::PlotArea area) const
{
    static constexpr std::array<std::pair<double, const char*>, 3> ticks{{{100.0, "100"}, {1000.0, "1k"}, {10000.0, "10k"}}};
    for (const auto& [hz, text] : ticks) {
        const float x = frequencyX(area, hz);
        g.setColour(themeColour(ThemeColour::divider, 128));
        g.drawLine(x, static_cast<float>(logic::PlotArea::top), x, static_cast<float>(area.bottom()), 1.0f);
        drawTickLabel(g, text, x, area);
    }
}

void SynthWell::drawZeroDbLine(juce::Graphics& g, logic::PlotArea area) const
{
    // The 0.8 is the share that levelY gives for 0 dB; a change to that scale must be made here
    // too, or the line and the curves will disagree.
    const auto y0 = static_cast<float>(logic::PlotArea::top + area.height - 0.8 * area.height);
    const auto left = static_cast<float>(logic::PlotArea::left);
    drawGuideLine(g, left, y0, left + static_cast<float>(area.width), y0, 0.8f);
    drawLabel(g, "0 dB", {static_cast<int>(left) + 3, static_cast<int>(y0) - 13, 40, 12},
              juce::Justification::centredLeft, ThemeColour::textMuted);
}

void SynthWell::drawMarker(juce::Graphics& g, float x, float y) const
{
    g.setColour(themeColour(ThemeColour::thumb));
    g.fillEllipse(x - 3.5f, y - 3.5f, 7.0f, 7.0f);
}

// The colour is looked up from the theme by lane at each call, so a repaint picks up a changed
// lane or theme.
juce::Colour SynthWell::accent(float alpha) const
{
    return Theme::instance().laneColour(lane).withAlpha(alphaByte(alpha));
}

void SynthWell::strokeCurve(juce::Graphics& g, const juce::Path& path, float thickness, float alpha) const
{
    g.setColour(accent(alpha));
    g.strokePath(path, roundStroke(thickness));
}

// About one segment per pixel of width. The minimum of 16 also keeps the count above 0, which
// matters because the curve loops divide by it.
int SynthWell::segmentsFor(logic::PlotArea area)
{
    return std::max(static_cast<int>(std::trunc(area.width)), 16);
}

} // namespace bt6::ui::synthed
