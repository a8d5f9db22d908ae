#pragma once

#include "ui/synthed/wells/SynthWell.h"

namespace bt6::ui::synthed {

/// One cycle of the oscillator's shape, labelled with FREQ. It hosts the row of shape buttons at its top and takes no
/// gestures.
class WaveCycleView : public SynthWell {
public:
    WaveCycleView();

    /// Shows the row in the header band; the well does not own it.
    void setHeaderRow(juce::Component*);

    void paint(juce::Graphics&) override;
    void resized() override;

    juce::Component* headerRow = nullptr;
};

} // namespace bt6::ui::synthed
