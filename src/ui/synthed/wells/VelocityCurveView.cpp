/*
 * Plots how a hit level from 0 to 1 becomes a voice level and turns drags on that plot into values
 * of levelKnob. Painting and dragging both take their geometry from curvePlot(), so a pointer
 * position is judged against the area in which the curve is drawn. The curves are sampled from
 * logic::velocityLaw with the shared state on every paint, and nothing is cached. Without a state
 * only the well's background appears. An attached ribbon takes a strip at the bottom, which
 * curvePlot() and resized() must reserve alike.
 */
#include "ui/synthed/wells/VelocityCurveView.h"

#include "core/Utf8.h"
#include "ui/synthed/wells/EnvClickView.h"

#include <cmath>

namespace bt6::ui::synthed {

VelocityCurveView::VelocityCurveView()
    : SynthWell("Velocity curve", "How the hit's level shapes the voice: solid = the level law (V\xE2\x86\x92LEVEL); "
                                  "hover a V\xE2\x86\x92 knob to see its law; the band is HUMANIZE's \xC2\xB1 dB. Drag "
                                  "the curve = V\xE2\x86\x92LEVEL.")
{
    setMouseCursor(juce::MouseCursor::CrosshairCursor);
}

void VelocityCurveView::setRangeRibbon(juce::Component* ribbon)
{
    rangeRibbon = ribbon;
    if (rangeRibbon != nullptr)
        addAndMakeVisible(rangeRibbon);
    // Attaching a child does not resize this component, so the ribbon gets its bounds from this
    // direct call. With a null ribbon the call returns at once.
    resized();
}

logic::PlotArea VelocityCurveView::curvePlot() const
{
    auto area = plot();
    if (rangeRibbon != nullptr)
        area.height -= std::min(area.height, 18.0);
    return area;
}

void VelocityCurveView::resized()
{
    if (rangeRibbon == nullptr)
        return;
    const int r = std::max(getHeight() - 10, 0), m = std::min(r, 18);
    // At a height of 120, r is 110 and m is 18, so the ribbon starts at y = 97 and is 16 high. At
    // a height of 20, m shrinks to 10 and the ribbon runs from 5 to 13.
    rangeRibbon->setBounds(7, r - m + 5, std::max(getWidth() - 14, 0), std::max(m - 2, 0));
}

void VelocityCurveView::mouseDown(const juce::MouseEvent& event)
{
    // A press counts as a drag, so a click without movement already sets the level.
    mouseDrag(event);
}

void VelocityCurveView::mouseDrag(const juce::MouseEvent& event)
{
    if (!isEnabled())
        return;
    // An empty result means that the position gives no level, and the knob then keeps its value.
    if (const auto level = logic::velocityDragAt(curvePlot(), event.position.x, event.position.y))
        setKnob(levelKnob, *level);
}

void VelocityCurveView::mouseDoubleClick(const juce::MouseEvent&)
{
    // The double-click arrives after both presses have gone through mouseDown, so the reset has
    // the last word over the levels they set.
    resetKnob(levelKnob);
}

void VelocityCurveView::paint(juce::Graphics& g)
{
    paintWell(g);
    if (state == nullptr)
        return;
    const auto area = curvePlot();
    const float left = 7.0f, top = 5.0f, W = static_cast<float>(area.width), H = static_cast<float>(area.height);
    const float B = static_cast<float>(area.bottom());
    const auto xOf = [&](double v) { return left + static_cast<float>(v) * W; };
    // Screen y grows downwards, hence the subtraction from the bottom edge. With B = 105 and H =
    // 100 a level of 0.75 lands at y = 30. The clamp flattens the upper band edge at the top of
    // the plot instead of letting it leave.
    const auto yOf = [&](double level) { return B - static_cast<float>(std::clamp(level, 0.0, 1.0)) * H; };

    for (const double v : {0.25, 0.5, 0.75}) {
        g.setColour(themeColour(ThemeColour::divider, 102));
        g.drawLine(xOf(v), top, xOf(v), B, 1.0f);
    }
    drawGuideLine(g, left, B - H / 2.0f, left + W, B - H / 2.0f, 0.4f);
    const int labelTop = static_cast<int>(B) + 1;
    drawLabel(g, "0", {7, labelTop, 20, 12}, juce::Justification::centredLeft, ThemeColour::textMuted);
    drawLabel(g, core::utf8("hit level \xE2\x86\x92"), {7, labelTop, static_cast<int>(W), 12},
              juce::Justification::centred, ThemeColour::textMuted);
    drawLabel(g, "100 %", {static_cast<int>(left + W) - 44, labelTop, 44, 12}, juce::Justification::centredRight,
              ThemeColour::textMuted);

    // The loops run from 0 to n inclusive, so n segments have n + 1 points and both ends of the
    // plot are sampled. Dividing by n needs a count above zero.
    const int n = segmentsFor(area);
    const auto levelAt = [&](int i) { return logic::velocityLaw(*state, static_cast<double>(i) / n).level; };

    if (const double hd = logic::velocityLaw(*state, 1.0).humanizeDb; hd > 0.0) {
        // The spread is read once, at full hit level, and applied over the whole width. Decibels
        // become amplitude factors: 6 dB gives about 2.0 up and 0.5 down, so a level of 0.4 gets a
        // band from 0.2 to 0.8.
        const double up = std::pow(10.0, hd / 20.0), down = std::pow(10.0, -hd / 20.0);
        juce::Path band;
        for (int i = 0; i <= n; ++i) {
            const juce::Point<float> point(xOf(static_cast<double>(i) / n), yOf(levelAt(i) * up));
            i == 0 ? band.startNewSubPath(point) : band.lineTo(point);
        }
        // The lower edge runs from right to left, so the outline continues from the end of the
        // upper edge and closes without crossing itself.
        for (int i = n; i >= 0; --i)
            band.lineTo(xOf(static_cast<double>(i) / n), yOf(levelAt(i) * down));
        band.closeSubPath();
        g.setColour(accent(31.0f / 255.0f));
        g.fillPath(band);
    }

    juce::Path curve;
    for (int i = 0; i <= n; ++i) {
        const juce::Point<float> point(xOf(static_cast<double>(i) / n), yOf(levelAt(i)));
        i == 0 ? curve.startNewSubPath(point) : curve.lineTo(point);
    }
    // The level curve fades while another law is shown, which keeps the dashed one in front.
    strokeCurve(g, curve, 2.0f, hoveredLaw != NoLaw ? 0.45f : 0.95f);
    drawLabel(g, "level", {11, 5, 60, 12}, juce::Justification::centredLeft, ThemeColour::textMuted);

    if (hoveredLaw == NoLaw)
        return;
    juce::Path law;
    for (int i = 0; i <= n; ++i) {
        const auto routed = logic::velocityLaw(*state, static_cast<double>(i) / n);
        // Each law is brought to the plot's 0..1 height. A decay scale of 2 becomes 0.5, a cutoff
        // of -1 octave becomes 0.75, and the pitch scale is used as it is.
        double d = 0.0;
        if (hoveredLaw == DecayLaw)
            d = routed.decayScale / 4.0;
        else if (hoveredLaw == PitchLaw)
            d = routed.pitchScale;
        else if (hoveredLaw == CutoffLaw)
            d = routed.cutoffOctaves / 4.0 + 1.0;
        const juce::Point<float> point(xOf(static_cast<double>(i) / n), B - static_cast<float>(std::clamp(d, 0.0, 1.0)) * H);
        i == 0 ? law.startNewSubPath(point) : law.lineTo(point);
    }
    g.setColour(themeColour(ThemeColour::accent, 230));
    g.fillPath(dashedOutline(law, 1.6f, 5.0f, 3.0f));
    // The cutoff literal is split before the 4 because a hex escape takes every hex digit that
    // follows it, so the digit would otherwise become part of the escape.
    const char* caption = hoveredLaw == DecayLaw   ? "decay \xC3\x97 (0..4)"
                          : hoveredLaw == PitchLaw ? "pitch depth \xC3\x97"
                          : hoveredLaw == CutoffLaw ? "cutoff oct (\xE2\x88\x92" "4..0)"
                                                    : "";
    drawLabel(g, core::utf8(caption), {11, 18, 150, 12}, juce::Justification::centredLeft, ThemeColour::accent);
}

} // namespace bt6::ui::synthed
