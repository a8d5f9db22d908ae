/*
 * Converts a saved synth sound into the form that the engine reads, scaling some amounts to
 * fractions and keeping item numbers within their lists.
 */
#include "engine/params/SynthParams.h"

#include "params/lane/LaneSynthState.h"

#include <algorithm>

namespace bt6::engine {

// Only the velocity amounts and `humanizePct` are divided by 100, so 50 becomes 0.5. The other
// fields named in per cent keep their scale, and whoever reads them has to allow for that.
SynthParams SynthParams::fromState(const state::LaneSynthState& state) noexcept
{
    // An unknown wave falls back to the first item, whereas the filter modes and `osc2Ratio` stop
    // at their last one: a wave of 9 becomes 0, but a filter mode of 9 becomes 2.
    return {.wave = state.wave <= lastWave ? state.wave : std::uint8_t{0},
            .freqHz = state.freqHz,
            .dropPct = state.dropPct,
            .decayMs = state.decayMs,
            .noisePct = state.noisePct,
            .noiseFilterHz = state.noiseFilterHz,
            .cutoffHz = state.cutoffHz,
            .resoPct = state.resoPct,
            .driveDb = state.driveDb,
            .sweepPct = state.sweepPct,
            .velToLevel = state.velLevelPct / 100.0f,
            .velToCutoff = state.velCutoffPct / 100.0f,
            .pitchEnvSt = state.pitchEnvSt,
            .pitchEnvMs = state.pitchEnvMs,
            .clickPct = state.clickPct,
            .clickTone = state.clickTone,
            .noiseMode = std::min(state.noiseMode, lastFilterMode),
            .noiseDecayMs = state.noiseDecayMs,
            .attackMs = state.attackMs,
            .velToPitchEnv = state.velPitchPct / 100.0f,
            .velToDecay = state.velDecayPct / 100.0f,
            .humanize = state.humanizePct / 100.0f,
            .polarityFlip = state.polarityFlip,
            .attackDuckMs = state.attackDuckMs,
            .offsetMs = state.offsetMs,
            .filterMode = std::min(state.filterMode, lastFilterMode),
            .osc2LevelPct = state.osc2LevelPct,
            .osc2Ratio = std::min(state.osc2Ratio, lastOsc2Ratio),
            .velRangeMinPct = state.velRangeMinPct,
            .velRangeMaxPct = state.velRangeMaxPct,
            .noiseWidthPct = state.noiseWidthPct};
}

} // namespace bt6::engine
