#pragma once

#include "dsp/filter/Biquad.h"
#include "engine/params/SynthParams.h"
#include "engine/voices/synth/SynthWaves.h"

#include <numbers>

namespace bt6::engine {

/// `velocity` (0..1) to the power `amount`: 1 is linear and 0 ignores the velocity.
float velocityPower(float velocity, float amount) noexcept;

/// How far the sweep and the velocity can close the filter, as a natural logarithm.
inline constexpr float twoOctavesLog = 2.0f * std::numbers::ln2_v<float>;

enum class SynthFilterMode : std::uint8_t { LowPass, BandPass, HighPass };

/// The synth's parameters turned into per-frame factors for one sample rate. A note keeps the patch it started with.
/// A `...Coeff` is what a falling envelope is multiplied by each frame; a `...Tc` is a time constant in ms.
struct SynthPatch {
    SynthPatch() = default;
    SynthPatch(const SynthParams& params, double sampleRate) noexcept;

    /// From 20 Hz to safely below Nyquist.
    float limitCutoff(float hz) const noexcept;

    bool operator==(const SynthPatch&) const = default;

    float rate = 44100.0f;

    /// Null for the cluster.
    const WaveTable* table = nullptr;
    float freqHz = 0.0f;
    float oscLevel = 0.0f;
    float osc2Level = 0.0f;
    float osc2Ratio = 0.0f;
    float oscNorm = 1.0f;

    float dropAmount = 0.0f;
    float dropCoeff = 0.0f;
    float pitchEnvSt = 0.0f;
    float pitchEnvCoeff = 0.0f;

    float noiseLevel = 0.0f;
    float noiseWidth = 1.0f;
    dsp::BiquadCoeffs noiseFilter;
    /// 0 when the noise follows the amplitude envelope.
    float noiseDecayTc = 0.0f;

    bool driveOn = false;
    float driveGain = 1.0f;
    float driveNorm = 1.0f;

    SynthFilterMode filterMode = SynthFilterMode::LowPass;
    float logCutoff = 0.0f;
    float damping = 1.0f;
    float sweepLog = 0.0f;
    float sweepCoeff = 0.0f;

    float click = 0.0f;
    float clickTone = 0.0f;
    int clickFrames = 0;
    float clickCoeff = 0.0f;
    float clickLowPass = 0.0f;

    float level = 0.0f;
    float attackMs = 0.0f;
    float decayTc = 0.0f;
    int duckFrames = 0;
    bool inverted = false;

    float velToLevel = 0.0f;
    float velToCutoff = 0.0f;
    float velToPitchEnv = 0.0f;
    float velToDecay = 0.0f;
    float velMin = 0.0f;
    float velMax = 1.0f;
    float humanize = 0.0f;
};

/// The factor for each frame by which a value falls to 1/e in `timeConstantMs`.
float decayCoeffFor(float timeConstantMs, float sampleRate) noexcept;

} // namespace bt6::engine
