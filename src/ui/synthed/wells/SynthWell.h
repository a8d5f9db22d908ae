#pragma once

#include "params/lane/LaneSynthState.h"
#include "ui/synthed/logic/SynthCurves.h"
#include "ui/widgets/theme/Paint.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace bt6::ui::synthed {

/// A small plot of the lane's synth in the synth editor. It reads the editor's working record and turns drags into
/// values of the editor's knobs, whose own handlers write the record; it never writes the record itself. Message thread.
class SynthWell : public juce::Component, public juce::SettableTooltipClient {
public:
    SynthWell(const juce::String& name, std::string_view tooltip);

    /// A rate of 0 or below is taken as 44100.
    void setState(const state::LaneSynthState* record, int laneIndex, double rate);

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    const state::LaneSynthState* state = nullptr;
    int lane = 0;
    double sampleRate = 44100.0;

protected:
    logic::PlotArea plot() const { return logic::plotArea(getWidth(), getHeight()); }

    void paintWell(juce::Graphics&) const;
    void drawGuideLine(juce::Graphics&, float x1, float y1, float x2, float y2, float alpha) const;
    void drawLabel(juce::Graphics&, const juce::String& text, juce::Rectangle<int> box, juce::Justification,
                   ThemeColour) const;
    /// A label under a tick of an axis, kept inside the plot.
    void drawTickLabel(juce::Graphics&, const juce::String& text, float x, logic::PlotArea) const;
    void drawFrequencyGrid(juce::Graphics&, logic::PlotArea) const;
    void drawZeroDbLine(juce::Graphics&, logic::PlotArea) const;
    /// A filled dot on a marked point.
    void drawMarker(juce::Graphics&, float x, float y) const;
    /// In the lane's accent.
    void strokeCurve(juce::Graphics&, const juce::Path&, float thickness, float alpha = 242.0f / 255.0f) const;
    juce::Colour accent(float alpha) const;

    /// The segments of a curve across the plot.
    static int segmentsFor(logic::PlotArea);
    /// The x of a frequency on the 20 Hz..20 kHz axis.
    static float frequencyX(logic::PlotArea, double hz);
    /// The y of a level on the -48..+12 dB scale.
    static float levelY(logic::PlotArea, double db);
};

/// Sets a knob as a user would, skipping a knob that is not bound.
void setKnob(juce::Slider*, double value);

/// A double-click's reset: the knob's own double-click value, when it has one.
void resetKnob(juce::Slider*);

/// The small unit tag at the bottom right of a plot.
void drawUnitBadge(juce::Graphics&, const juce::String& text, juce::Rectangle<float> plot, float baseline);

/// A float alpha as a colour's byte.
juce::uint8 alphaByte(float alpha);

} // namespace bt6::ui::synthed
