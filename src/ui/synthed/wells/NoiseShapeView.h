#pragma once

#include "ui/synthed/wells/SynthWell.h"

namespace bt6::ui::synthed {

/// The response of the noise leg's filter at the session rate. A drag sets NOISE F by its x and NOISE by its height.
class NoiseShapeView : public SynthWell {
public:
    NoiseShapeView();

    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseDoubleClick(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;

    juce::Slider* xKnob = nullptr; ///< NOISE F, in kHz
    juce::Slider* yKnob = nullptr; ///< NOISE
};

/// The drag of the noise and filter plots: frequency across, percent up.
void dragResponse(const SynthWell&, logic::PlotArea, const juce::MouseEvent&, juce::Slider* xKnob, juce::Slider* yKnob);

/// "LP", "BP" or "HP".
juce::String modeText(int mode);

} // namespace bt6::ui::synthed
