#pragma once

#include <cstdint>

namespace bt6::engine {

/// A MIDI note that plays a lane in the coming block.
struct MidiTrigger {
    std::uint8_t lane = 0;
    int offset = 0;        ///< frames into the block
    float velocity = 0.0f; ///< 0..1
    std::uint8_t note = 0;
    std::int8_t zone = -1; ///< hi-hat or tom articulation; -1 for none
};

} // namespace bt6::engine
