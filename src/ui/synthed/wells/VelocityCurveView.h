#pragma once

#include "ui/synthed/wells/SynthWell.h"

namespace bt6::ui::synthed {

/// How the hit's level sets the voice's level, with HUMANIZE's band and, while the pointer rests on a V→ knob, that
/// knob's law. A drag sets V→LEVEL so that the law passes through the pointer. It hosts the velocity range below.
class VelocityCurveView : public SynthWell {
public:
    /// What `hoveredLaw` shows.
    enum Law { NoLaw = 0, DecayLaw = 1, PitchLaw = 2, CutoffLaw = 3 };

    VelocityCurveView();

    /// Shows the component under the plot; the well does not own it.
    void setRangeRibbon(juce::Component*);

    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseDoubleClick(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;
    void resized() override;

    juce::Slider* levelKnob = nullptr;
    juce::Component* rangeRibbon = nullptr;
    int hoveredLaw = NoLaw;

private:
    /// The plot above the ribbon.
    logic::PlotArea curvePlot() const;
};

} // namespace bt6::ui::synthed
