#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace bt6::ui::shell {
class ParamUndo;
}

namespace bt6::ui::midiview {

/// The thin slider of the piano roll's key column that sets one lane's MIDI velocity offset, −50..50 velocity steps.
/// It writes the parameter as host gestures, each recorded as one undo step. Message thread.
class VeloSlider : public juce::Component, public juce::SettableTooltipClient {
public:
    VeloSlider(juce::AudioProcessorValueTreeState&, int lane);

    /// After every change made here.
    std::function<void()> onChange;

    /// Records the gestures; none are recorded while null.
    shell::ParamUndo* undo = nullptr;

    /// While one drum is shown, the slider wears the snare's accent.
    bool singleDrum = false;

    /// In velocity steps; 0 without the parameter.
    float valueNow() const;

    /// The value that a press at `x` sets, the left edge −50 and the right +50.
    static int valueAt(float x, float width) noexcept;

    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void mouseDoubleClick(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;

private:
    void setValue(float steps);
    void afterChange();

    juce::AudioProcessorValueTreeState& params;
    int lane;
    juce::String parameterId;
    /// Read for every note painted, so it is looked up once.
    const std::atomic<float>* rawValue = nullptr;
};

} // namespace bt6::ui::midiview
