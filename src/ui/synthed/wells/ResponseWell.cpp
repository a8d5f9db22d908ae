/*
 * Holds the frame and the mouse handling shared by plots whose pointer position sets two knobs,
 * one by x and one by height. A derived class calls paintFrame first and draws its curve over the
 * returned area.
 */
#include "ui/synthed/wells/ResponseWell.h"

namespace bt6::ui::synthed {

// Any value other than 0 or 1, negative ones included, reads as "HP".
juce::String modeText(int mode)
{
    return mode == 0 ? "LP" : mode == 1 ? "BP" : "HP";
}

ResponseWell::ResponseWell(const juce::String& name, std::string_view tooltip) : SynthWell(name, tooltip)
{
    setMouseCursor(juce::MouseCursor::CrosshairCursor);
}

// The background is painted even without a record. A caller must stop on an empty result, because
// it would otherwise read through a null state.
std::optional<logic::PlotArea> ResponseWell::paintFrame(juce::Graphics& g) const
{
    paintWell(g);
    if (state == nullptr)
        return std::nullopt;
    const auto area = plot();
    drawFrequencyGrid(g, area);
    drawZeroDbLine(g, area);
    return area;
}

void ResponseWell::mouseDown(const juce::MouseEvent& event)
{
    mouseDrag(event);
}

void ResponseWell::mouseDrag(const juce::MouseEvent& event)
{
    if (!isEnabled())
        return;
    if (const auto drag = logic::responseDragAt(plot(), event.position.x, event.position.y)) {
        setKnob(xKnob, drag->khz);
        setKnob(yKnob, drag->pct);
    }
}

void ResponseWell::mouseDoubleClick(const juce::MouseEvent&)
{
    resetKnob(xKnob);
    resetKnob(yKnob);
}

} // namespace bt6::ui::synthed
