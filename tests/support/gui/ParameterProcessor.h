#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace bt6::test {

/// A processor that holds the product's real parameters and does nothing else, for testing views without an engine.
class ParameterProcessor final : public juce::AudioProcessor {
public:
    ParameterProcessor();

    /// In the parameter's own unit. Both throw for an unknown id.
    float value(const juce::String& id) const;

    /// Sets the value as a host's automation would, and lets the views catch up.
    void automate(const juce::String& id, float value);

    juce::AudioProcessorValueTreeState apvts;

    const juce::String getName() const override { return "Parameters"; }
    void prepareToPlay(double, int) override {}
    void releaseResources() override {}
    void processBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}
    void getStateInformation(juce::MemoryBlock&) override {}
    void setStateInformation(const void*, int) override {}

private:
    juce::RangedAudioParameter& parameter(const juce::String& id) const;
};

} // namespace bt6::test
