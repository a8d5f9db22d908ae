#pragma once

#include "ui/synthed/wells/VelocityCurveView.h"

namespace bt6::ui::synthed {

/// Shows a velocity knob's law in the velocity plot while the pointer rests on the knob. Message thread.
class LawHover : public juce::MouseListener {
public:
    LawHover(int lawNumber, VelocityCurveView& curve) : law(lawNumber), target(curve) {}

    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;

    const int law;
    VelocityCurveView& target;
};

} // namespace bt6::ui::synthed
