#pragma once

#include <cstdint>

namespace bt6::engine {

/// One played hit of a block, as the MIDI output needs it.
struct HitReport {
    static constexpr std::uint8_t noZone = 255;

    std::uint8_t lane = 0;
    std::uint8_t givenZone = noZone; ///< chosen by an edit
    std::uint8_t zone = noZone;      ///< classified, or named by a MIDI note
    bool testNote = false;           ///< made up by the editor; the engine never sets it
    int offset = 0;                  ///< frames into the block
    float velocity = 0.0f;           ///< 0..1, after dynamic tracking
    float zoneValue = -1.0f;         ///< hi-hat openness or tom pitch; -1 when not measured
    int mapHint = 0;
    int onsetDelay = 0; ///< frames from where the hit's sample starts playing to its attack, which the aligner lays on the stroke
};

} // namespace bt6::engine
