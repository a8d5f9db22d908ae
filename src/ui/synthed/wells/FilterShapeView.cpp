/*
 * Draws a filter's response on the shared frequency and level axes and shades the area between it
 * and the same response at a swept cutoff. The base class supplies the frame and the drags; this
 * class adds the curve, the marker and the text. Painting stops after the frame when there is no
 * record.
 */
#include "ui/synthed/wells/FilterShapeView.h"

#include "core/Utf8.h"
#include "ui/synthed/logic/SynthTexts.h"

#include <cmath>

namespace bt6::ui::synthed {

FilterShapeView::FilterShapeView()
    : ResponseWell("Filter shape", "The main 24 dB/oct pair's response (mode-aware, RESO peak); the shaded band is the "
                                "SWEEP reach. Drag: x = CUTOFF, y = RESO. Double-click resets both.")
{}

void FilterShapeView::paint(juce::Graphics& g)
{
    const auto frame = paintFrame(g);
    if (!frame)
        return;
    const auto area = *frame;

    const double fc = logic::limitedHz(state->cutoffHz, sampleRate);
    const double sweep = std::clamp(state->sweepPct / 100.0, 0.0, 1.0);
    // The sweep lowers the cutoff by up to two octaves: at 1000 Hz, 50 % gives 500 Hz and 100 %
    // gives 250 Hz.
    const double swept = std::pow(2.0, -2.0 * sweep) * fc;
    // With almost no sweep the two curves coincide, so both the band and its part of the label are
    // left out.
    const bool bandShown = swept < 0.999 * fc;

    const int n = segmentsFor(area);
    const float left = 7.0f, W = static_cast<float>(area.width), B = static_cast<float>(area.bottom());
    // A cutoff of -1 is passed for the unswept curve, and a positive one replaces the cutoff for
    // the band's far edge.
    const auto pointAt = [&](int i, double cutoff) {
        // Equal steps in x are equal ratios in frequency: the middle of the plot is about 632 Hz,
        // the geometric mean of 20 and 20000.
        const double hz = 20.0 * std::pow(1000.0, std::clamp(static_cast<double>(i) / n, 0.0, 1.0));
        return juce::Point<float>(left + W * static_cast<float>(i) / static_cast<float>(n),
                                  levelY(area, logic::mainFilterDb(*state, hz, sampleRate, cutoff)));
    };

    if (bandShown) {
        juce::Path band;
        for (int i = 0; i <= n; ++i)
            i == 0 ? band.startNewSubPath(pointAt(i, -1.0)) : band.lineTo(pointAt(i, -1.0));
        // Runs back from right to left so that the two curves form one ring; a second pass from
        // the left would make the outline cross the band.
        for (int i = n; i >= 0; --i)
            band.lineTo(pointAt(i, swept));
        band.closeSubPath();
        g.setColour(accent(36.0f / 255.0f));
        g.fillPath(band);
    }

    juce::Path curve;
    for (int i = 0; i <= n; ++i)
        i == 0 ? curve.startNewSubPath(pointAt(i, -1.0)) : curve.lineTo(pointAt(i, -1.0));
    strokeCurve(g, curve, 2.0f);

    drawMarker(g, frequencyX(area, fc), levelY(area, logic::mainFilterDb(*state, fc, sampleRate, -1.0)));

    juce::String label = modeText(std::min<int>(state->filterMode, 2)) + " @ " + logic::formatHz(fc) + " Hz";
    if (bandShown)
        label += core::utf8(" \xC2\xB7 sweep \xE2\x86\x92 ") + juce::String(logic::formatHz(swept));
    drawLabel(g, label, {51, 5, static_cast<int>(std::trunc(W)) - 46, 12}, juce::Justification::centredRight,
              ThemeColour::textMuted);
    drawUnitBadge(g, "Hz", {left, 5.0f, W, static_cast<float>(area.height)}, std::trunc(B));
}

} // namespace bt6::ui::synthed
