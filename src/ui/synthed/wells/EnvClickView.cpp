/*
 * Plots an amplitude envelope across 560 ms, with an optional dashed noise envelope and a click
 * spike at the left edge, and turns drags into knob values. A press picks the spike or the tail,
 * and the choice holds for the rest of that drag. Painting reads the bound record through the
 * logic functions, while dragging writes to the knobs, so a new value shows once the record has
 * changed and the well repaints.
 */
#include "ui/synthed/wells/EnvClickView.h"

#include <cmath>

namespace bt6::ui::synthed {

// The result is an outline to be filled with fillPath, not stroked, because the dashes already
// carry their thickness. The pattern alternates drawn and skipped lengths, so dash 4 and gap 3
// repeat every 7 pixels.
juce::Path dashedOutline(const juce::Path& path, float thickness, float dash, float gap)
{
    const juce::PathStrokeType stroke(thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    const std::array<float, 2> pattern{dash, gap};
    juce::Path dashed;
    stroke.createDashedStroke(dashed, path, pattern.data(), static_cast<int>(pattern.size()));
    return dashed;
}

EnvClickView::EnvClickView()
    : SynthWell("Envelope and click",
                "Amplitude envelope (ATTACK ramp, exponential decay; the tick is the e\xE2\x81\xBB\xC2\xB3 point = "
                "DECAY), the noise envelope dashed when N DECAY is unlinked, the click as a spike at t = 0. Drag the "
                "tail = DECAY, drag the spike = CLICK.")
{
    setMouseCursor(juce::MouseCursor::CrosshairCursor);
}

void EnvClickView::mouseDown(const juce::MouseEvent& event)
{
    // Decided once per press, so a drag that starts on the spike keeps setting CLICK after the
    // pointer has left the spike zone.
    dragClick = event.position.x < logic::spikeZoneX;
    // Applies the press position at once, so a click without movement also sets a value. It must
    // follow the choice of dragClick, which mouseDrag reads.
    mouseDrag(event);
}

void EnvClickView::mouseDrag(const juce::MouseEvent& event)
{
    if (!isEnabled())
        return;
    // The click's value depends on the height alone and works without a record; the decay's needs
    // the record, hence the null check in the other branch.
    if (dragClick) {
        if (const auto click = logic::clickDragAt(plot(), event.position.y))
            setKnob(clickKnob, *click);
    } else if (state != nullptr) {
        if (const auto decay = logic::decayDragAt(plot(), *state, event.position.x))
            setKnob(decayKnob, *decay);
    }
}

void EnvClickView::mouseDoubleClick(const juce::MouseEvent& event)
{
    // Picks the knob from the position of the double-click itself, not from dragClick.
    resetKnob(event.position.x < logic::spikeZoneX ? clickKnob : decayKnob);
}

void EnvClickView::paint(juce::Graphics& g)
{
    paintWell(g);
    if (state == nullptr)
        return;
    const auto area = plot();
    const float left = 7.0f, top = 5.0f, W = static_cast<float>(area.width), H = static_cast<float>(area.height);
    const float B = static_cast<float>(area.bottom());
    const auto xOf = [&](double ms) { return left + static_cast<float>(ms / 560.0) * W; };
    // Full level reaches 90 % of the plot's height, which leaves a tenth free above the curve.
    // With H = 100, level 1 lies 90 pixels above the bottom.
    const auto yOf = [&](double level) { return B - static_cast<float>(level) * H * 0.9f; };

    for (const int ms : {100, 200, 300, 400, 500}) {
        g.setColour(themeColour(ThemeColour::divider, 102));
        g.drawLine(xOf(ms), top, xOf(ms), B, 1.0f);
        drawTickLabel(g, juce::String(ms), xOf(ms), area);
    }

    const int n = segmentsFor(area);
    const auto curveOf = [&](auto&& levelAt) {
        juce::Path path;
        for (int i = 0; i <= n; ++i) {
            const double ms = 560.0 * i / n;
            const juce::Point<float> point(xOf(ms), yOf(levelAt(ms)));
            i == 0 ? path.startNewSubPath(point) : path.lineTo(point);
        }
        return path;
    };

    // A noise decay of 0 or below draws no second curve. Small positive values are raised to 2 ms,
    // and the attack is the one the amplitude uses.
    if (state->noiseDecayMs > 0.0f) {
        const double noiseDecay = std::max(state->noiseDecayMs, 2.0f);
        const auto noise = curveOf([&](double ms) { return logic::envelopeAt(state->attackMs, noiseDecay, ms); });
        g.setColour(themeColour(ThemeColour::textMuted, 204));
        g.fillPath(dashedOutline(noise, 1.2f, 4.0f, 3.0f));
    }

    const auto amp = curveOf([&](double ms) { return logic::ampEnvelopeAt(*state, ms); });
    // Follows the same points as the amplitude curve but starts and ends on the baseline, so that
    // closing it encloses the area beneath.
    juce::Path fill;
    fill.startNewSubPath(xOf(0.0), B);
    for (int i = 0; i <= n; ++i) {
        const double ms = 560.0 * i / n;
        fill.lineTo(xOf(ms), yOf(logic::ampEnvelopeAt(*state, ms)));
    }
    fill.lineTo(left + W, B);
    fill.closeSubPath();
    g.setColour(accent(41.0f / 255.0f));
    g.fillPath(fill);
    strokeCurve(g, amp, 2.0f);

    // The decay time counts from the end of the attack: with a 5 ms attack and a 200 ms decay the
    // marker sits at 205 ms. A negative attack counts as 0.
    const double markMs = state->decayMs + std::max(state->attackMs, 0.0f);
    const float mx = xOf(markMs), my = yOf(logic::ampEnvelopeAt(*state, markMs));
    drawMarker(g, mx, my);
    drawLabel(g, "DECAY",
              {static_cast<int>(std::trunc(mx)) + 6, std::min(static_cast<int>(B), static_cast<int>(my)) - 13, 50, 12},
              juce::Justification::centredLeft, ThemeColour::textMuted);

    if (state->clickPct > 0.0f) {
        const float k = std::clamp(state->clickPct / 100.0f, 0.0f, 1.0f);
        const float tone = std::clamp(state->clickTone / 100.0f, -1.0f, 1.0f);
        // Tone -100 gives the text colour, 0 an even mix and +100 the lane's accent.
        const auto colour = themeColour(ThemeColour::text).interpolatedWith(accent(1.0f), (tone + 1.0f) / 2.0f);
        const float yk = B - k * static_cast<float>(logic::spikeScale) * H;
        g.setColour(colour);
        g.drawLine(8.0f, B, 8.0f, yk, 2.5f);
        // The slanted edge falls from the spike's tip to the baseline a few pixels to the right;
        // with W = 560 it lands at x = 18.
        g.drawLine(8.0f, yk, 12.0f + W * 6.0f / 560.0f, B, 1.0f);
    }
}

} // namespace bt6::ui::synthed
