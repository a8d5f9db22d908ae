#pragma once

#include "core/FixedList.h"
#include "engine/hits/MidiTrigger.h"
#include "midi/NoteMap.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace bt6 {

/// What the host's MIDI asks of the engine in one block. Audio thread.
struct MidiInput {
    struct Rules {
        bool triggersOn = false;
        int channel = 0; ///< 1..16, or 0 for any
        /// The lane that every note plays. Without one, the note map chooses.
        std::optional<int> onlyLane;
    };

    void read(const juce::MidiBuffer& messages, const Rules& rules, const midi::NoteMap& map) noexcept;

    core::FixedList<engine::MidiTrigger, 256> triggers;
    std::optional<float> hatOpenness; ///< 0..1, when the pedal has moved
};

} // namespace bt6
