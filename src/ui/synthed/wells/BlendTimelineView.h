#pragma once

#include "ui/synthed/wells/SynthWell.h"

#include <vector>

namespace bt6::ui::synthed {

/// The envelope of one rendered synth hit against the detected HIT at 0 ms, shifted by OFFSET, with the DUCK scoop's
/// edge and hatching where the engine does not simply honour the offset. Dragging moves OFFSET, or DUCK from its edge.
class BlendTimelineView : public SynthWell {
public:
    static constexpr double startMs = -55.0, spanMs = 160.0, endMs = 105.0;

    BlendTimelineView();

    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseDoubleClick(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;

    /// Hatches the rectangle at 45° every 6 pixels.
    static void drawHatch(juce::Graphics&, juce::Rectangle<float>, float alpha);

    juce::Slider* offsetKnob = nullptr;
    juce::Slider* duckKnob = nullptr;
    /// The loudest sample of each millisecond of the latest one-hit render, as a share of its peak.
    std::vector<float> envelope;
    bool liveInput = false;
    bool stealth = false;
    bool dragDuck = false;
    float pressX = 0.0f;
    double pressValue = 0.0;

private:
    float xAt(double ms) const;
    /// A negative OFFSET counts as 0 where the engine cannot start early.
    double effectiveOffset() const;
};

} // namespace bt6::ui::synthed
