// An instrument for tests: each note plays a sine at its pitch on the "Main" output and one an octave up on "Aux",
// until the note ends. One parameter scales both, and it is all the state there is.

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <cmath>

namespace {

constexpr int voiceCount = 16;
// Voices are added without a limiter: at full gain four in phase reach full scale, and more can
// exceed it.
constexpr float toneLevel = 0.25f;

struct Voice {
    // Negative while the voice is free; `freeVoice` and `render` both go by this.
    int note = -1;
    double phase = 0.0;
    double step = 0.0; ///< radians a sample at the note's pitch
};

class ToneSynth final : public juce::AudioProcessor {
public:
    ToneSynth()
        : AudioProcessor(BusesProperties()
                             .withOutput("Main", juce::AudioChannelSet::stereo(), true)
                             .withOutput("Aux", juce::AudioChannelSet::stereo(), true))
    {
        // `addParameter` takes ownership, so the pointer stays valid as long as the processor
        // lives.
        addParameter(gain = new juce::AudioParameterFloat(juce::ParameterID("gain", 1), "Gain", 0.0f, 1.0f, 1.0f));
    }

    const juce::String getName() const override { return "Test Tone Synth"; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}

    bool isBusesLayoutSupported(const BusesLayout& layout) const override
    {
        // The host may switch "Aux" off, but "Main" has to be stereo and no input is accepted.
        return layout.inputBuses.isEmpty() && layout.outputBuses.size() == 2
            && layout.outputBuses[0] == juce::AudioChannelSet::stereo()
            && (layout.outputBuses[1] == juce::AudioChannelSet::stereo() || layout.outputBuses[1].isDisabled());
    }

    void prepareToPlay(double sampleRate, int) override
    {
        rate = sampleRate;
        // A voice's step is worked out from the sample rate when its note starts, so held notes
        // cannot carry over to a new rate.
        voices = {};
    }

    void releaseResources() override {}

    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        // `render` adds to the buffer, so whatever the host left in it has to go first.
        buffer.clear();
        int done = 0;
        for (const auto metadata : midi) {
            // Sound up to an event is rendered before the event is handled, which places notes to
            // the sample. With a note-on at 100 in a block of 512, frames 0 to 99 use the old
            // voices and 100 to 511 include the new one.
            render(buffer, done, metadata.samplePosition);
            done = std::max(done, metadata.samplePosition);
            handle(metadata.getMessage());
        }
        render(buffer, done, buffer.getNumSamples());
    }

    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override;

    void getStateInformation(juce::MemoryBlock& destination) override
    {
        // The whole state is one four-byte float, replacing what the block held.
        juce::MemoryOutputStream(destination, false).writeFloat(gain->get());
    }

    void setStateInformation(const void* data, int size) override
    {
        // Shorter data leaves the gain as it is.
        if (size >= 4)
            *gain = juce::MemoryInputStream(data, static_cast<size_t>(size), false).readFloat();
    }

    juce::AudioParameterFloat* gain = nullptr;

private:
    void handle(const juce::MidiMessage& message)
    {
        // JUCE reports a note-on with velocity 0 as a note-off, so it reaches the branch below.
        // Other velocities, and the channel, make no difference.
        if (message.isNoteOn()) {
            auto& voice = freeVoice();
            // For note 69, 440 Hz, at 44100 Hz the step is 2 pi * 440 / 44100, about 0.0627
            // radians.
            voice = {message.getNoteNumber(), 0.0,
                     juce::MathConstants<double>::twoPi * juce::MidiMessage::getMidiNoteInHertz(message.getNoteNumber())
                         / rate};
        } else if (message.isNoteOff()) {
            // The same note may have been struck more than once, so every voice that holds it
            // stops, at once and without a release.
            for (auto& voice : voices)
                if (voice.note == message.getNoteNumber())
                    voice.note = -1;
        } else if (message.isAllNotesOff() || message.isAllSoundOff()) {
            voices = {};
        }
    }

    Voice& freeVoice()
    {
        for (auto& voice : voices)
            if (voice.note < 0)
                return voice;
        // With all sixteen voices busy the first is taken over, and the note it held is cut off.
        return voices[0];
    }

    void render(juce::AudioBuffer<float>& buffer, int from, int to)
    {
        // Read once per call, so a gain change takes effect from the next stretch between events.
        const float level = toneLevel * gain->get();
        const int channels = buffer.getNumChannels();
        for (auto& voice : voices) {
            if (voice.note < 0)
                continue;
            for (int i = from; i < to; ++i) {
                const auto base = static_cast<float>(std::sin(voice.phase)) * level;
                const auto octave = static_cast<float>(std::sin(2.0 * voice.phase)) * level;
                // Channels 0 and 1 are "Main", 2 and 3 "Aux". With "Aux" off the buffer has two
                // channels and the octave is not written.
                for (int channel = 0; channel < channels; ++channel)
                    buffer.addSample(channel, i, channel < 2 ? base : octave);
                // Wrapping keeps the phase small on long notes. It makes no click in the octave
                // either, as twice a full turn is also a whole number of turns.
                voice.phase = std::fmod(voice.phase + voice.step, juce::MathConstants<double>::twoPi);
            }
        }
    }

    double rate = 44100.0;
    std::array<Voice, voiceCount> voices{};
};

class ToneSynthEditor final : public juce::AudioProcessorEditor {
public:
    explicit ToneSynthEditor(ToneSynth& synth) : AudioProcessorEditor(synth), attachment(*synth.gain, slider)
    {
        slider.setTitle("Gain");
        label.setText("Test Tone Synth", juce::dontSendNotification);
        addAndMakeVisible(label);
        addAndMakeVisible(slider);
        // This calls `resized`, which lays out the label and the slider.
        setSize(320, 120);
    }

    void paint(juce::Graphics& g) override { g.fillAll(juce::Colour(0xff20242a)); }

    void resized() override
    {
        // Of 320 by 120, the margin leaves 296 by 96: 28 rows for the label and 68 for the slider.
        auto area = getLocalBounds().reduced(12);
        label.setBounds(area.removeFromTop(28));
        slider.setBounds(area);
    }

private:
    juce::Label label;
    juce::Slider slider{juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight};
    // Declared after the slider, so that it is built once the slider exists and is destroyed
    // before it.
    juce::SliderParameterAttachment attachment;
};

// Defined down here because it needs the complete editor class, which in turn uses the processor's
// gain. The caller owns the editor.
juce::AudioProcessorEditor* ToneSynth::createEditor()
{
    return new ToneSynthEditor(*this);
}

} // namespace

// JUCE's plug-in wrapper links to this function by name, so it has to stay outside the unnamed
// namespace. The caller owns the processor.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ToneSynth();
}
