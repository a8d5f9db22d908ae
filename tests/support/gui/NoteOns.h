/*
 * Turns a MIDI buffer into a list of plain note-on values that tests can compare and print.
 */
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <ostream>
#include <vector>

namespace bt6::test {

struct NoteOn {
    int time = 0;
    int channel = 0;
    int note = 0;
    int velocity = 0;

    friend bool operator==(const NoteOn&, const NoteOn&) = default;
    friend std::ostream& operator<<(std::ostream& out, NoteOn on) { return out << on.note << " at " << on.time; }
};

inline std::vector<NoteOn> noteOnsOf(const juce::MidiBuffer& midi)
{
    std::vector<NoteOn> notes;
    // JUCE's isNoteOn() is false for a note-on with velocity 0, which MIDI uses as a note-off, so
    // those are left out. The buffer's time order is kept.
    for (const auto event : midi)
        if (const auto message = event.getMessage(); message.isNoteOn())
            notes.push_back({event.samplePosition, message.getChannel(), message.getNoteNumber(), message.getVelocity()});
    return notes;
}

} // namespace bt6::test
