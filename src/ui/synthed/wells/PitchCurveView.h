#pragma once

#include "ui/synthed/wells/SynthWell.h"

namespace bt6::ui::synthed {

/// The pitch about FREQ over the first 500 ms of a hit. A drag sets PITCH ENV by its height and ENV TIME by its x.
class PitchCurveView : public SynthWell {
public:
    PitchCurveView();

    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseDoubleClick(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;

    juce::Slider* depthKnob = nullptr;
    juce::Slider* timeKnob = nullptr;
};

} // namespace bt6::ui::synthed
