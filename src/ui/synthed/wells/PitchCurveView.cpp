/*
 * Plots a pitch offset over 500 ms around a centre line and maps a drag to two knobs at once,
 * depth by height and time by x. Painting samples the offset from the bound record, while the
 * mouse handlers write to the knobs and leave the record alone. Without a record the well shows
 * just its background.
 */
#include "ui/synthed/wells/PitchCurveView.h"

#include "core/Utf8.h"

#include <cmath>

namespace bt6::ui::synthed {

PitchCurveView::PitchCurveView()
    : SynthWell("Pitch curve", "Pitch vs time about FREQ (DROP composed with PITCH ENV). Drag: height = PITCH ENV "
                               "depth, x = ENV TIME. Double-click resets both.")
{
    setMouseCursor(juce::MouseCursor::CrosshairCursor);
}

void PitchCurveView::mouseDown(const juce::MouseEvent& event)
{
    // A press counts as the first step of a drag, so a plain click moves both knobs to the
    // pointer.
    mouseDrag(event);
}

void PitchCurveView::mouseDrag(const juce::MouseEvent& event)
{
    if (!isEnabled())
        return;
    // Both values come from one reading of the pointer, taken before either knob changes, so the
    // first knob's handlers cannot alter the second value.
    if (const auto drag = logic::pitchDragAt(plot(), event.position.x, event.position.y)) {
        setKnob(depthKnob, drag->depthSt);
        setKnob(timeKnob, drag->timeMs);
    }
}

void PitchCurveView::mouseDoubleClick(const juce::MouseEvent&)
{
    resetKnob(depthKnob);
    resetKnob(timeKnob);
}

void PitchCurveView::paint(juce::Graphics& g)
{
    paintWell(g);
    if (state == nullptr)
        return;
    const auto area = plot();
    const auto W = static_cast<float>(area.width), H = static_cast<float>(area.height);
    const float left = 7.0f, top = 5.0f, B = static_cast<float>(area.bottom());
    const float yc = top + H / 2.0f;
    // The centre line is 0, and +48 and -48 fall on the top and bottom edges; +24 lies a quarter
    // of the height below the top.
    const auto yOf = [&](double st) { return yc - static_cast<float>(st / 48.0) * H / 2.0f; };

    // One line per 12 st, nine in all, with the zero line stronger than the rest.
    for (int st = -48; st <= 48; st += 12)
        drawGuideLine(g, left, yOf(st), left + W, yOf(st), st == 0 ? 0.9f : 0.4f);
    drawLabel(g, "+48", {9, 5, 34, 12}, juce::Justification::centredLeft, ThemeColour::textMuted);
    // The literal is split because a hex escape takes in all hex digits that follow; joined, the 4
    // and 8 would become part of the last escape.
    drawLabel(g, core::utf8("\xE2\x88\x92" "48"), {9, static_cast<int>(B) - 12, 34, 12},
              juce::Justification::centredLeft, ThemeColour::textMuted);

    for (const int ms : {100, 250, 500}) {
        // The 500 ms tick falls on the right edge, where drawTickLabel moves its text inwards.
        const float x = left + static_cast<float>(ms) / 500.0f * W;
        g.setColour(themeColour(ThemeColour::divider, 102));
        g.drawLine(x, top, x, B, 1.0f);
        drawTickLabel(g, juce::String(ms), x, area);
    }

    const int n = segmentsFor(area);
    juce::Path curve;
    for (int i = 0; i <= n; ++i) {
        const float x = left + W * static_cast<float>(i) / static_cast<float>(n);
        const float y = yOf(logic::pitchOffsetAt(*state, 500.0 * i / n));
        i == 0 ? curve.startNewSubPath(x, y) : curve.lineTo(x, y);
    }
    strokeCurve(g, curve, 2.0f);
    // The marker takes its height from the same function as the curve, at the envelope time, so it
    // sits on the curve.
    drawMarker(g, left + state->pitchEnvMs / 500.0f * W, yOf(logic::pitchOffsetAt(*state, state->pitchEnvMs)));
    drawUnitBadge(g, "ms", {left, top, W, H}, std::trunc(B));
}

} // namespace bt6::ui::synthed
