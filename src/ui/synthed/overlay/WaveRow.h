#pragma once

#include "ui/synthed/SynthEditOverlay.h"

namespace bt6::ui::synthed {

/// The seven shape buttons over the wave cycle plot.
class SynthEditOverlay::WaveRow : public juce::Component, public juce::SettableTooltipClient {
public:
    explicit WaveRow(SynthEditOverlay&);

    void mouseUp(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    juce::String getTooltip() override;

    /// The cell under an x, 0..6.
    int cellAt(float x) const;

private:
    int cellWidth() const { return std::max(getWidth() / 7, 1); }

    SynthEditOverlay& overlay;
};

/// Shows a velocity knob's law in the velocity plot while the pointer rests on the knob.
class SynthEditOverlay::LawHover : public juce::MouseListener {
public:
    LawHover(int lawNumber, VelocityCurveView& curve) : law(lawNumber), target(curve) {}

    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;

    const int law;
    VelocityCurveView& target;
};

} // namespace bt6::ui::synthed
