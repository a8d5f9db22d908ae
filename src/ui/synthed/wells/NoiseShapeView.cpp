/*
 * Draws the noise leg's filter response as a filled curve, with a marker that stands for the two
 * values a drag sets. Curve and marker use different vertical scales: decibels for the curve,
 * percent for the marker. The frame, the grid and the mouse handling come from the base class.
 */
#include "ui/synthed/wells/NoiseShapeView.h"

#include "ui/synthed/logic/SynthTexts.h"

#include <cmath>

namespace bt6::ui::synthed {

NoiseShapeView::NoiseShapeView()
    : ResponseWell("Noise shape", "The noise leg's filter response at the session rate. Drag: x = NOISE F, y = NOISE "
                               "level. Double-click resets both.")
{}

void NoiseShapeView::paint(juce::Graphics& g)
{
    const auto frame = paintFrame(g);
    if (!frame)
        return;
    const auto area = *frame;

    // Computed once before the loop, since the coefficients depend on the record and the rate but
    // not on the plotted frequency.
    const auto q = logic::noiseLegCoefficients(*state, sampleRate);
    const int n = segmentsFor(area);
    const float left = 7.0f, W = static_cast<float>(area.width), B = static_cast<float>(area.bottom());
    juce::Path curve, fill;
    for (int i = 0; i <= n; ++i) {
        const double share = std::clamp(static_cast<double>(i) / n, 0.0, 1.0);
        const double hz = 20.0 * std::pow(1000.0, share);
        const float x = left + W * static_cast<float>(i) / static_cast<float>(n);
        const float y = levelY(area, logic::biquadDb(q, hz, sampleRate));
        if (i == 0) {
            curve.startNewSubPath(x, y);
            // The fill starts on the baseline below the first point and then follows the curve, so
            // closing it bounds the area underneath.
            fill.startNewSubPath(x, B);
        } else {
            curve.lineTo(x, y);
        }
        fill.lineTo(x, y);
    }
    fill.lineTo(left + W, B);
    fill.closeSubPath();
    // The fill grows denser with the noise level, from alpha 0.08 at 0 % through 0.19 at 50 % to
    // 0.30 at 100 %.
    g.setColour(accent(0.08f + 0.22f * std::clamp(state->noisePct / 100.0f, 0.0f, 1.0f)));
    g.fillPath(fill);
    strokeCurve(g, curve, 1.8f);

    const double hz = logic::limitedHz(state->noiseFilterHz, sampleRate);
    // The height is the noise percentage, so the marker need not lie on the curve: 0 % is the
    // bottom edge, 50 % the middle and 100 % the top.
    drawMarker(g, left + static_cast<float>(logic::logPosition(hz, 20.0, 20000.0)) * W,
               B - std::clamp(state->noisePct / 100.0f, 0.0f, 1.0f) * static_cast<float>(area.height));
    drawLabel(g, modeText(state->noiseMode) + " @ " + juce::String(logic::formatHz(hz)) + " Hz",
              {51, 5, static_cast<int>(std::trunc(W)) - 46, 12}, juce::Justification::centredRight,
              ThemeColour::textMuted);
    drawUnitBadge(g, "Hz", {left, 5.0f, W, static_cast<float>(area.height)}, std::trunc(B));
}

} // namespace bt6::ui::synthed
