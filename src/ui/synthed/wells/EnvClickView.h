#pragma once

#include "ui/synthed/wells/SynthWell.h"

namespace bt6::ui::synthed {

/// The amplitude envelope over 560 ms, the noise leg's own envelope when it has one, and the click as a spike at
/// t = 0. Dragging the tail sets DECAY; dragging the spike sets CLICK.
class EnvClickView : public SynthWell {
public:
    EnvClickView();

    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseDoubleClick(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;

    juce::Slider* decayKnob = nullptr;
    juce::Slider* clickKnob = nullptr;
    bool dragClick = false; ///< The press began on the spike.
};

/// A path turned into the outline of a dashed stroke.
juce::Path dashedOutline(const juce::Path&, float thickness, float dash, float gap);

} // namespace bt6::ui::synthed
