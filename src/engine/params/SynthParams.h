#pragma once

#include "params/lane/LaneSynthState.h"

#include <cstdint>

namespace bt6::engine {

/// A lane's drum synth as the audio thread reads it: the sound as it is saved, and how the lane's mix takes it.
struct SynthParams {
    static constexpr std::uint8_t lastWave = 6;
    static constexpr std::uint8_t lastFilterMode = 2; ///< of the noise filter too
    static constexpr std::uint8_t lastOsc2Ratio = 4;

    state::LaneSynthState sound;
    float mix = 0.62f;
    bool solo = false;
    bool on = false;
    float morph = 0.42f;

    bool operator==(const SynthParams&) const = default;
};

} // namespace bt6::engine
