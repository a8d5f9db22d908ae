#pragma once

#include "params/lane/LaneSynthState.h"
#include "ui/widgets/services/B6VizService.h"
#include "ui/widgets/undo/UndoHost.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <functional>
#include <string>

namespace bt6::ui::synthed {

/// What the synth editor may do to the processor, the settings and the undo history, filled by the editor for one lane.
/// Any hook may be empty, which turns off what needs it. All are called on the message thread.
struct SynthEditDeps {
    int lane = 0;
    std::function<state::LaneSynthState(int lane)> readSynth;
    /// Stores the record for the lane and sets every one of its parameters.
    std::function<void(int lane, const state::LaneSynthState&)> writeSynth;
    juce::AudioProcessorValueTreeState* params = nullptr;
    /// The undo history on which each gesture becomes one step.
    shell::UndoHost* undoManager = nullptr;
    viz::B6VizService* viz = nullptr;
    std::function<void()> onClose;
    /// The bank file that the lane's last load asked for; empty when none.
    std::function<std::string(int lane)> morphPath;
    /// Loads a bank into the lane as one undo step; an empty text on success, else the reason.
    std::function<std::string(int lane, const std::string& path)> loadMorph;
    std::function<std::string(int lane)> morphError;
    std::function<juce::File()> factoryMorphFolder;
    std::function<juce::File()> userMorphFolder;
    /// The user setting "ui.morph.path".
    std::function<std::string()> lastMorphFolder;
    std::function<void(const std::string&)> setLastMorphFolder;
    std::function<double()> sampleRate;
    /// The seed of the lane's synth in the engine, so that the preview is what the lane plays.
    std::function<std::uint64_t(int lane)> oneHitSeed;
    bool showMorph = true;
};

} // namespace bt6::ui::synthed
