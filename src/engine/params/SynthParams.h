#pragma once

#include <cstdint>

namespace bt6::state {
struct LaneSynthState;
}

namespace bt6::engine {

/// A lane's drum synth as the audio thread reads it.
struct SynthParams {
    static constexpr std::uint8_t lastWave = 6;
    static constexpr std::uint8_t lastFilterMode = 2; ///< of the noise filter too
    static constexpr std::uint8_t lastOsc2Ratio = 4;

    std::uint8_t wave = 2;
    float freqHz = 174.0f;
    float dropPct = 20.0f;
    float decayMs = 180.0f;
    float noisePct = 34.0f;
    float noiseFilterHz = 3500.0f;
    float cutoffHz = 3800.0f;
    float resoPct = 15.0f;
    float driveDb = 1.5f;
    float sweepPct = 25.0f;
    float velToLevel = 1.0f;
    float velToCutoff = 0.0f;
    float mix = 0.62f;
    float pitchEnvSt = 0.0f;
    float pitchEnvMs = 60.0f;
    float clickPct = 0.0f;
    float clickTone = 0.0f;
    std::uint8_t noiseMode = 2;
    float noiseDecayMs = 0.0f;
    float attackMs = 1.0f;
    float velToPitchEnv = 0.0f;
    float velToDecay = 0.0f;
    float humanize = 0.0f;
    bool polarityFlip = false;
    float attackDuckMs = 0.0f;
    float offsetMs = 0.0f;
    bool solo = false;
    std::uint8_t filterMode = 0;
    float osc2LevelPct = 0.0f;
    std::uint8_t osc2Ratio = 0;
    float velRangeMinPct = 0.0f;
    float velRangeMaxPct = 100.0f;
    float noiseWidthPct = 100.0f;
    bool on = false;
    bool morphOn = false;
    float morphHue = 0.35f;
    float morph = 0.42f;

    /// The sound that `state` describes. The mix, solo, on and morph fields keep their defaults.
    static SynthParams fromState(const state::LaneSynthState& state) noexcept;

    bool operator==(const SynthParams&) const = default;
};

} // namespace bt6::engine
