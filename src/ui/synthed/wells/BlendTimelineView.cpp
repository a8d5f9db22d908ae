/*
 * Draws the synth's envelope on a millisecond axis around the HIT and turns horizontal drags into
 * knob values. A press decides whether the gesture moves DUCK or OFFSET and remembers the pointer
 * and the knob's value; each drag step is worked out from those two. The view reads its state but
 * never writes it: changes go out through the knobs. effectiveOffset places both the drawn
 * envelope and the duck edge that the press tests, so the edge can be grabbed where it is seen.
 */
#include "ui/synthed/wells/BlendTimelineView.h"

#include "core/Utf8.h"
#include "ui/synthed/logic/SynthTexts.h"

#include <cmath>

namespace bt6::ui::synthed {
namespace {

constexpr float duckGrabPixels = 8.0f;
constexpr double offsetMin = -50.0, offsetMax = 50.0, duckMin = 0.0, duckMax = 30.0;

juce::String tickText(int ms)
{
    if (ms == 0)
        return "0";
    // The minus sign is added as a character of its own and the number negated, so no hyphen
    // appears beside it.
    return ms > 0 ? "+" + juce::String(ms) : core::utf8("\xE2\x88\x92") + juce::String(-ms);
}

} // namespace

BlendTimelineView::BlendTimelineView()
    : SynthWell("Blend timeline",
                "The synth's true one-hit envelope against the detected HIT at 0 ms, shifted by OFFSET "
                "(\xE2\x88\x92" "55..+105 ms of timeline), with the DUCK scoop and polarity. A hatched span is one the "
                "engine does not simply honour: the whole negative side in Live / STEALTH, or \xE2\x80\x94 with OFFSET "
                "< 0 in Drum / Kit \xE2\x80\x94 the reach between the asked offset and the HIT, which each hit gets only "
                "as far as its own detection lead. Drag the envelope = OFFSET, drag the scoop's edge = DUCK.")
{
    setMouseCursor(juce::MouseCursor::LeftRightResizeCursor);
}

float BlendTimelineView::xAt(double ms) const
{
    return 7.0f + static_cast<float>((ms - startMs) / spanMs * plot().width);
}

double BlendTimelineView::effectiveOffset() const
{
    if (state == nullptr)
        return 0.0;
    // With live input or stealth a negative offset counts as 0, so -20 is drawn at the HIT; +20
    // stays +20 in every mode.
    return (liveInput || stealth) && state->offsetMs < 0.0f ? 0.0 : state->offsetMs;
}

void BlendTimelineView::mouseDown(const juce::MouseEvent& event)
{
    dragDuck = false;
    // The duck edge lies at offset plus duck, for example 15 ms for 5 and 10, and can be grabbed
    // within 8 pixels to either side. A duck of 0 has no edge, so the press then moves OFFSET.
    if (state != nullptr && state->attackDuckMs > 0.0f)
        dragDuck = std::abs(event.position.x - xAt(effectiveOffset() + state->attackDuckMs)) <= duckGrabPixels;
    pressX = event.position.x;
    const auto* knob = dragDuck ? duckKnob : offsetKnob;
    pressValue = knob != nullptr ? knob->getValue() : 0.0;
    mouseDrag(event);
}

void BlendTimelineView::mouseDrag(const juce::MouseEvent& event)
{
    const auto moved = logic::timelineDragMs(plot(), spanMs, event.position.x - pressX);
    if (!isEnabled() || !moved)
        return;
    // Measured from the press, not from the previous event, so overshooting a limit adds up to
    // nothing. From 40, a drag of +20 ms stops at 50, and coming back to +5 gives 45.
    const double value = pressValue + *moved;
    if (dragDuck)
        setKnob(duckKnob, std::clamp(value, duckMin, duckMax));
    else
        setKnob(offsetKnob, std::clamp(value, offsetMin, offsetMax));
}

void BlendTimelineView::mouseDoubleClick(const juce::MouseEvent&)
{
    // The press that belongs to the double click has already set dragDuck, so the knob under the
    // pointer is the one reset.
    resetKnob(dragDuck ? duckKnob : offsetKnob);
}

void BlendTimelineView::drawHatch(juce::Graphics& g, juce::Rectangle<float> r, float alpha)
{
    if (r.getWidth() <= 0.0f)
        return;
    const juce::Graphics::ScopedSaveState saved(g);
    g.reduceClipRegion(r.toNearestInt());
    g.setColour(themeColour(ThemeColour::text, alphaByte(alpha)));
    // The lines rise at 45 degrees, so the first starts one height to the left of the rectangle to
    // fill its upper left corner. The clip cuts off what lies outside.
    for (float x0 = r.getX() - r.getHeight(); x0 < r.getRight(); x0 += 6.0f)
        g.drawLine(x0, r.getBottom(), x0 + r.getHeight(), r.getY(), 1.0f);
}

void BlendTimelineView::paint(juce::Graphics& g)
{
    paintWell(g);
    if (state == nullptr)
        return;
    const auto area = plot();
    const float top = 5.0f, W = static_cast<float>(area.width), H = static_cast<float>(area.height);
    const float B = static_cast<float>(area.bottom());
    // 0.34375 is 55 / 160, the share of a -55..+105 ms timeline that lies before the HIT. It must
    // follow if that range changes.
    const float hitX = 7.0f + 0.34375f * W;

    for (const int ms : {-50, -25, 0, 25, 50, 75, 100}) {
        g.setColour(themeColour(ThemeColour::divider, alphaByte(ms == 0 ? 0.9f : 0.4f)));
        g.drawLine(xAt(ms), top, xAt(ms), B, 1.0f);
        drawTickLabel(g, tickText(ms), xAt(ms), area);
    }

    // Live input and stealth hatch the whole negative side whatever the offset is. Otherwise only
    // the stretch from a negative offset to the HIT is hatched, and more faintly.
    if (liveInput || stealth)
        drawHatch(g, {7.0f, top, 0.34375f * W, H}, 0.25f);
    else if (state->offsetMs < 0.0f)
        drawHatch(g, {xAt(state->offsetMs), top, hitX - xAt(state->offsetMs), H}, 0.14f);

    g.setColour(themeColour(ThemeColour::textStrong, 230));
    g.drawLine(hitX, top, hitX, B, 1.5f);
    drawLabel(g, "HIT", {static_cast<int>(hitX) + 4, 5, 34, 12}, juce::Justification::centredLeft,
              ThemeColour::textStrong);

    const double d = effectiveOffset();
    if (const auto n = envelope.size(); n > 0) {
        // A flipped layer hangs down from the top of the plot, so that it stays in view.
        const bool flipped = state->polarityFlip;
        // A full-scale envelope value stays short of the plot's far edge: 92 pixels on a plot 112
        // high.
        const float amplitude = (H - 12.0f) * 0.92f;
        const float base = flipped ? top : B;
        const float direction = flipped ? 1.0f : -1.0f;
        juce::Path shape;
        shape.startNewSubPath(xAt(d), base);
        // The envelope holds one value per millisecond, so index i lands at i + d. With d = 30 and
        // an end of 105 ms, value 75 is the last one drawn.
        for (std::size_t i = 0; i < n && static_cast<double>(i) + d <= endMs; ++i)
            shape.lineTo(xAt(static_cast<double>(i) + d), base + direction * envelope[i] * amplitude);
        // Drops back to the baseline at the envelope's end or at the timeline's, whichever comes
        // first, so the closed shape has an upright right side.
        shape.lineTo(xAt(std::min(static_cast<double>(n) + d, endMs)), base);
        shape.closeSubPath();
        g.setColour(accent(flipped ? 0.35f : 0.55f));
        g.fillPath(shape);
        g.setColour(accent(242.0f / 255.0f));
        g.strokePath(shape, juce::PathStrokeType(1.2f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }

    if (state->attackDuckMs > 0.0f) {
        // The duck is counted from the shifted envelope's start, so its edge moves along with
        // OFFSET. The line begins at 17, below the row of the HIT label and the header.
        const float xd = xAt(d + state->attackDuckMs);
        g.setColour(themeColour(ThemeColour::thumb));
        g.drawLine(xd, 17.0f, xd, B, 1.5f);
        drawLabel(g, "duck " + juce::String(logic::roundHalfAway(state->attackDuckMs)) + " ms",
                  {static_cast<int>(xd) + 4, 17, 84, 12}, juce::Justification::centredLeft, ThemeColour::textMuted);
    }

    // Shows the offset as set, not the effective one: with live input and -20 the header still
    // says -20 while the envelope starts at 0.
    juce::String header = "synth (offset " +
                          juce::String(logic::formatKnobValue(logic::ReadoutKind::SignedOneDecimal, state->offsetMs)) +
                          " ms)";
    if (state->polarityFlip)
        header += core::utf8(" \xC2\xB7 \xC3\x98 polarity");
    drawLabel(g, header, {static_cast<int>(7.0f + W) - 312, 5, 310, 12}, juce::Justification::centredRight,
              ThemeColour::textMuted);
    drawUnitBadge(g, "ms", {7.0f, top, W, H}, std::trunc(B));
}

} // namespace bt6::ui::synthed
