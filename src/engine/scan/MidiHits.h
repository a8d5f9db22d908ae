#pragma once

#include "engine/chain/TriggerChain.h"
#include "engine/scan/ScanBlock.h"

namespace bt6::engine {

/// Plays a lane from MIDI notes, with each sample's transient on its note plus the lane's latency. Audio thread.
class MidiHits {
public:
    /// `position` is where the transient is to sound.
    void add(std::int64_t position, float velocity, int zone) noexcept
    {
        notes.insertSorted({position, velocity, zone}, &Note::position);
    }

    void clear() noexcept;

    /// `hatValue` is the hi-hat's openness for notes that name no zone; -1 for none.
    void scan(TriggerChain& chain, const ScanBlock& block, float hatValue, ScanHits& due) noexcept;

private:
    struct Note {
        std::int64_t position = 0;
        float velocity = 0.0f;
        int zone = -1;
    };

    void play(const Note& note, TriggerChain& chain, const ScanBlock& block, float hatValue) noexcept;

    core::FixedList<Note, 256> notes;
    WaitingHits<256> hits;
};

} // namespace bt6::engine
