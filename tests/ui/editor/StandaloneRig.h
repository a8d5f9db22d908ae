#pragma once

#include "drums/Track.h"
#include "import/AudioFileReader.h"
#include "processor/midi/MidiProbe.h"
#include "ui/editor/EditorRig.h"

namespace bt6::test {

/// The replacement is a tone that a snare hardly has, so it can be told in the result.
inline constexpr double toneHz = 9000.0;

inline std::string writeTone(const std::string& name)
{
    auto tone = sine(6000, toneHz, 44100.0, 0.8f);
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] *= 1.0f - static_cast<float>(i) / static_cast<float>(tone.size());
    return drums::writeWav(scratchPath(name), tone, 44100);
}

/// The recording is cut 60 ms after its last stroke, which is less than the latency.
inline drums::Track snareTrack(int rate, int strokes = 6)
{
    return drums::renderTrack(drums::pulse({.drum = drums::Drum::Snare}, strokes, 0.5), rate, 0.5 * strokes - 0.19);
}

/// A kick whose pitch falls from 160 Hz to 48 Hz, with a click at its start.
inline Signal pitchedKick(int rate)
{
    Signal kick(static_cast<std::size_t>(0.4 * rate));
    double phase = 0.0;
    for (std::size_t i = 0; i < kick.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        phase += 2.0 * juce::MathConstants<double>::pi * (48.0 + 112.0 * std::exp(-t / 0.03)) / rate;
        const double click = i < static_cast<std::size_t>(0.002 * rate) ? 0.4 * std::exp(-t / 0.0005) : 0.0;
        kick[i] = static_cast<float>(0.8 * std::sin(phase) * std::exp(-t / 0.12) + click);
    }
    return kick;
}

inline Signal trackOf(const Signal& hit, std::span<const std::int64_t> onsets, std::size_t length)
{
    Signal track(length);
    for (const auto onset : onsets)
        for (std::size_t i = 0; i < hit.size() && onset + i < length; ++i)
            track[onset + i] += hit[i];
    return track;
}

/// Loads recordings and exports them, as the user does.
class StandaloneRig : public EditorRig {
protected:
    StandaloneFileStatus status() const { return workflow.standaloneFileStatus(); }
    static juce::File scratch(const std::string& name) { return juce::File(scratchPath(name)); }

    /// Each stage of a job counts as one step of its progress.
    void awaitIdle()
    {
        const auto reached = [this] { return static_cast<double>(status().state) + status().progress; };
        ASSERT_TRUE(pumpWhileAdvancing([this] { return !status().busy && !status().exporting; }, reached))
            << "stood still at " << reached();
    }

    void load(const juce::File& file)
    {
        press("Load audio file");
        choosers.answer({file});
        awaitIdle();
    }

    /// As an audio device does while it runs.
    void runAudioBlock()
    {
        juce::AudioBuffer<float> block(processor->getTotalNumOutputChannels(), 256);
        block.clear();
        juce::MidiBuffer midi;
        processor->processBlock(block, midi);
    }

    /// Presses "Play" while an audio device runs. The program calls a device idle half a second after its last
    /// block, so the block comes after the editor's tick, just before the press.
    void pressPlayWhileADeviceRuns()
    {
        editor.timerCallback();
        runAudioBlock();
        click(control<juce::Button>(editor, "Play"));
    }

    void exportTo(const juce::File& file)
    {
        press("Export");
        choosers.answer({file});
        awaitIdle();
    }

    /// Exports to a new file each time and reads it back, interleaved; empty when it cannot be read.
    Signal render()
    {
        processor->timerCallback();
        const auto file = scratch("export" + std::to_string(++exports) + ".wav");
        exportTo(file);
        const auto wav = core::readAudioFile(file.getFullPathName().toStdString());
        return wav ? wav->toFloat() : Signal();
    }

private:
    int exports = 0;
};

} // namespace bt6::test
