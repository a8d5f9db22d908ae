#pragma once

#include "ui/synthed/wells/SynthWell.h"

namespace bt6::ui::synthed {

/// The response of the main 24 dB/oct filter pair, with the band that the SWEEP reaches. A drag sets CUTOFF by its x
/// and RESO by its height.
class FilterShapeView : public SynthWell {
public:
    FilterShapeView();

    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseDoubleClick(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;

    juce::Slider* xKnob = nullptr; ///< CUTOFF, in kHz
    juce::Slider* yKnob = nullptr; ///< RESO
};

} // namespace bt6::ui::synthed
