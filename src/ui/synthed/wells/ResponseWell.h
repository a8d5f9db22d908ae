#pragma once

#include "ui/synthed/wells/SynthWell.h"

namespace bt6::ui::synthed {

/// What the two filter plots share: frequency across on a logarithmic axis, a percent up, both set by a drag and reset
/// by a double-click.
class ResponseWell : public SynthWell {
public:
    using SynthWell::SynthWell;

    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseDoubleClick(const juce::MouseEvent&) override;

    juce::Slider* xKnob = nullptr; ///< in kHz
    juce::Slider* yKnob = nullptr; ///< in %
};

/// "LP", "BP" or "HP".
juce::String modeText(int mode);

} // namespace bt6::ui::synthed
