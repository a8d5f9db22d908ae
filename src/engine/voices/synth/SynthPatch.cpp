/*
 * Turns a sound's stored parameters into the factors that a note applies per frame, so that
 * logarithms and filter designs are worked out once for each patch. The constructor brings values
 * into range before it derives anything from them. Its order matters: the oscillator level needs
 * the noise level, and the sweep needs the decay time constant.
 */
#include "engine/voices/synth/SynthPatch.h"

#include "dsp/math/SeriesMath.h"

#include <algorithm>
#include <cmath>

namespace bt6::engine {
namespace {

/// Sub octave, unison, fifth, the two modes of a snare head, octave.
constexpr std::array osc2Ratios{0.5f, 1.0f, 1.5f, 1.8333334f, 2.0f};
constexpr float butterworthQ = 0.70710677f;
/// What full resonance multiplies the Butterworth Q by.
constexpr double resonanceSpan = 7.0710678;
/// A decay time is three time constants.
constexpr float timeConstantsPerDecay = 3.0f;
constexpr float dropShareOfDecay = 0.1419753f;
constexpr double clickSeconds = 0.006;
constexpr float clickDecayMs = 1.2f;
/// 2200 Hz, in radians a second.
constexpr float clickToneRadians = 13823.008f;

float share(float percent) noexcept
{
    return std::clamp(percent / 100.0f, 0.0f, 1.0f);
}

float velocityAmount(float amount) noexcept
{
    return std::clamp(amount, 0.0f, 2.0f);
}

SynthFilterMode filterModeOf(std::uint8_t stored) noexcept
{
    return std::min(static_cast<SynthFilterMode>(stored), SynthFilterMode::HighPass);
}

dsp::BiquadCoeffs noiseFilterCoeffs(SynthFilterMode mode, double sampleRate, double freqHz) noexcept
{
    const auto design = mode == SynthFilterMode::LowPass    ? dsp::lowPassCoeffs
                        : mode == SynthFilterMode::BandPass ? dsp::bandPassCoeffs
                                                            : dsp::highPassCoeffs;
    return design(sampleRate, freqHz, butterworthQ);
}

} // namespace

// Computes exp(ln(velocity) * amount), so 0.5 at an amount of 2 gives 0.25. The early returns keep
// 0 out of the logarithm; at an amount of 1 the velocity passes through unclamped.
float velocityPower(float velocity, float amount) noexcept
{
    if (amount == 1.0f)
        return velocity;
    if (amount <= 0.0f || velocity >= 1.0f)
        return 1.0f;
    return velocity <= 0.0f ? 0.0f : static_cast<float>(dsp::seriesExp(dsp::seriesLog(velocity) * amount));
}

// At 10 ms and 44100 Hz the fall to 1/e takes 441 frames, so the factor is exp(-1/441), about
// 0.9977. A time of 0 gives 0, which drops the value at once.
float decayCoeffFor(float timeConstantMs, float sampleRate) noexcept
{
    return timeConstantMs > 0.0f ? std::exp(-1.0f / (timeConstantMs * 0.001f * sampleRate)) : 0.0f;
}

float SynthPatch::limitCutoff(float hz) const noexcept
{
    // The upper bound is applied last, so it wins if a very low rate makes the two cross. At 44100
    // Hz it is 19845 Hz.
    return std::min(0.45f * rate, std::max(20.0f, hz));
}

SynthPatch::SynthPatch(const SynthParams& params, double sampleRate) noexcept : rate(static_cast<float>(sampleRate))
{
    const auto& sound = params.sound;
    const float decayMs = std::max(0.01f, sound.decayMs);
    level = std::max(0.0f, params.mix);
    attackMs = std::max(0.0f, sound.attackMs);
    decayTc = decayMs / timeConstantsPerDecay;
    duckFrames = static_cast<int>(std::lround(std::max(0.0f, sound.attackDuckMs) * 0.001 * sampleRate));
    inverted = sound.polarityFlip;

    noiseLevel = share(sound.noisePct);
    noiseWidth = share(sound.noiseWidthPct);
    noiseFilter = noiseFilterCoeffs(filterModeOf(sound.noiseMode), sampleRate, limitCutoff(sound.noiseFilterHz));
    // Zero stays zero because it marks noise that follows the amplitude envelope. The 2 ms floor
    // is for positive times: 1 ms becomes 2 ms, a time constant of 0.67 ms.
    noiseDecayTc = sound.noiseDecayMs > 0.0f ? std::max(2.0f, sound.noiseDecayMs) / timeConstantsPerDecay : 0.0f;

    // The cluster's number is one past the last table, so it and anything larger get null.
    table = sound.wave < synthWaveTables().size() ? &synthWaveTables()[sound.wave] : nullptr;
    freqHz = sound.freqHz;
    oscLevel = 1.0f - 0.65f * noiseLevel;
    osc2Level = share(sound.osc2LevelPct);
    osc2Ratio = osc2Ratios[std::min<std::size_t>(sound.osc2Ratio, osc2Ratios.size() - 1)];
    oscNorm = 1.0f / (1.0f + osc2Level);

    dropAmount = share(sound.dropPct) * 2.5f;
    dropCoeff = decayCoeffFor(decayMs * dropShareOfDecay, rate);
    pitchEnvSt = std::clamp(sound.pitchEnvSt, -48.0f, 48.0f);
    pitchEnvCoeff = decayCoeffFor(std::max(1.0f, sound.pitchEnvMs) / timeConstantsPerDecay, rate);

    driveOn = sound.driveDb > 0.0f;
    driveGain = static_cast<float>(dsp::seriesDbToGain(std::max(0.0f, sound.driveDb)));
    // With the drive on, the gain is at least 1, so the divisor is no smaller than tanh(1), about
    // 0.76.
    driveNorm = driveOn ? 1.0f / std::tanh(driveGain) : 1.0f;

    filterMode = filterModeOf(sound.filterMode);
    logCutoff = std::log(limitCutoff(sound.cutoffHz));
    // The Q rises geometrically: 0 % leaves it at 0.707, a damping of 1.414, and 100 % brings it
    // to 5, a damping of 0.2.
    const auto resonance = static_cast<float>(dsp::seriesExp(dsp::seriesLog(resonanceSpan) * share(sound.resoPct)));
    damping = 1.0f / (resonance * butterworthQ);
    sweepLog = -share(sound.sweepPct) * twoOctavesLog;
    sweepCoeff = decayCoeffFor(decayTc, rate);

    click = share(sound.clickPct);
    clickTone = std::clamp(sound.clickTone / 100.0f, -1.0f, 1.0f);
    // 265 frames at 44100 Hz. Without a click it is 0, so that the click does not keep
    // SynthNote::isActive true.
    clickFrames = click > 0.0f ? static_cast<int>(std::lround(sampleRate * clickSeconds)) : 0;
    clickCoeff = decayCoeffFor(clickDecayMs, rate);
    clickLowPass = 1.0f - std::exp(-clickToneRadians / rate);

    velToLevel = velocityAmount(sound.velLevelPct / 100.0f);
    velToCutoff = velocityAmount(sound.velCutoffPct / 100.0f);
    velToPitchEnv = velocityAmount(sound.velPitchPct / 100.0f);
    velToDecay = velocityAmount(sound.velDecayPct / 100.0f);
    velMin = share(sound.velRangeMinPct);
    velMax = share(sound.velRangeMaxPct);
    humanize = share(sound.humanizePct);
}

} // namespace bt6::engine
