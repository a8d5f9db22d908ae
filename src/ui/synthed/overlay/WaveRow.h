#pragma once

#include "ui/synthed/SynthEditing.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace bt6::ui::synthed {

/// The seven shape buttons over the wave cycle plot. Message thread.
class WaveRow : public juce::Component, public juce::SettableTooltipClient {
public:
    explicit WaveRow(SynthEditing&);

    void mouseUp(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    juce::String getTooltip() override;

    /// The cell under an x, 0..6.
    int cellAt(float x) const;

private:
    int cellWidth() const { return std::max(getWidth() / 7, 1); }

    SynthEditing& editing;
};

} // namespace bt6::ui::synthed
