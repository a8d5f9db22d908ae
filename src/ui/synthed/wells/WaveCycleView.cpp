/*
 * Draws one cycle of the state's wave around a centre line, with the frequency written below it. A
 * header band is kept free at the top, whether or not a row is attached, and resized() places the
 * row inside it. The wave is sampled anew on each paint, and a null state leaves just the well.
 */
#include "ui/synthed/wells/WaveCycleView.h"

#include "ui/synthed/logic/SynthTexts.h"

#include <cmath>

namespace bt6::ui::synthed {

WaveCycleView::WaveCycleView()
    : SynthWell("Wave cycle", "One cycle of the selected shape at FREQ (CLUSTER: the six squares summed).")
{}

void WaveCycleView::setHeaderRow(juce::Component* row)
{
    headerRow = row;
    if (headerRow != nullptr)
        addAndMakeVisible(headerRow);
    // Adding the row does not trigger a resize here, so its bounds are set by hand.
    resized();
}

void WaveCycleView::resized()
{
    if (headerRow != nullptr)
        headerRow->setBounds(4, 4, std::max(getWidth() - 8, 0), std::min(std::max(getHeight() - 8, 0), 30));
}

void WaveCycleView::paint(juce::Graphics& g)
{
    paintWell(g);
    if (state == nullptr)
        return;
    const double h2 = std::max(getHeight() - 2, 0), header = std::min(h2, 34.0);
    const double rest = std::max(h2 - header - 8.0, 0.0), labelHeight = std::min(rest, 12.0);
    // At a height of 120 the header takes 34 and the label 12, which leaves 64 for the plot, from
    // y = 39 to 103. As space runs out the plot shrinks to zero first, then the label.
    const double plotHeight = rest - labelHeight;
    const double W = std::max(std::max(getWidth() - 2.0, 0.0) - 12.0, 0.0);
    const double y0 = header + 5.0, ym = y0 + plotHeight / 2.0;

    drawGuideLine(g, 7.0f, static_cast<float>(ym), static_cast<float>(7.0 + W), static_cast<float>(ym), 0.6f);
    // The minimum of 16 also prevents a division by zero when the width is 0.
    const int n = std::max(static_cast<int>(std::trunc(W)), 16);
    juce::Path cycle;
    for (int i = 0; i <= n; ++i) {
        const double p = static_cast<double>(i) / n;
        // The factor 0.48 leaves a little air: with a plot height of 64, a value of 1 rises 30.72
        // of the available 32.
        const juce::Point<float> point(static_cast<float>(7.0 + W * p),
                                       static_cast<float>(ym - logic::waveValueAt(state->wave, p) * plotHeight * 0.48));
        i == 0 ? cycle.startNewSubPath(point) : cycle.lineTo(point);
    }
    strokeCurve(g, cycle, 1.6f);
    drawLabel(g, juce::String::fromUTF8("ONE CYCLE \xC2\xB7 ") + juce::String(logic::formatHz(state->freqHz)) + " Hz",
              {7, static_cast<int>(std::trunc(y0 + plotHeight)), static_cast<int>(std::trunc(W)),
               static_cast<int>(std::trunc(labelHeight))},
              juce::Justification::centredRight, ThemeColour::textMuted);
}

} // namespace bt6::ui::synthed
