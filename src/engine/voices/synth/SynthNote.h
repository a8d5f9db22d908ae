#pragma once

#include "dsp/filter/SvfSection.h"
#include "dsp/math/Rng.h"
#include "engine/voices/synth/SynthPatch.h"

#include <span>

namespace bt6::engine {

/// A linear attack and an exponential decay, which ends at -120 dB. A default one is over.
class SynthEnvelope {
public:
    void set(float sampleRate, float attackMs, float decayTimeConstantMs) noexcept;
    float next() noexcept;
    bool isActive() const noexcept { return active; }

    bool operator==(const SynthEnvelope&) const = default;

private:
    int attackFrames = 0;
    int count = 0;
    float decayCoeff = 0.0f;
    float value = 0.0f;
    bool active = false;
};

/// One synthetic hit: oscillators and noise through drive and a swept 24 dB filter, with a click on top.
class SynthNote {
public:
    void start(const SynthPatch& sound, float velocity, std::uint64_t seed, std::uint32_t noteSerial) noexcept;

    /// Adds the note until the block or the note ends.
    void render(std::span<float> left, std::span<float> right) noexcept;

    /// Adds this note to the first pair of channels and `twin` to the second, as two calls of `render` would. When the
    /// two differ in their level alone, as one patch at two velocities often does, everything up to that level is
    /// worked out once for both.
    void renderWithTwin(SynthNote& twin, std::span<float> left, std::span<float> right, std::span<float> twinLeft,
                        std::span<float> twinRight) noexcept;

    bool isActive() const noexcept { return ampEnv.isActive() || noiseEnv.isActive() || age < patch.clickFrames; }
    std::uint32_t serial() const noexcept { return number; }

private:
    using Frame = std::array<float, 2>;

    struct Channel {
        dsp::Rng noise;
        dsp::Tdf2Biquad noiseFilter;
        float driveMemory = 0.0f;
        std::array<dsp::SvfSection, 2> filters;

        bool operator==(const Channel&) const = default;
    };

    /// A frame before the note's level is applied.
    struct Shaped {
        Frame filtered;
        float envelope = 0.0f;
        /// The click before the level; only while the click lasts.
        float click = 0.0f;
        bool clicking = false;
        float duck = 1.0f;
    };

    void applyVelocity(float velocity) noexcept;
    void humanize(dsp::Rng random) noexcept;
    bool differsOnlyInLevel(const SynthNote& other) const noexcept;
    bool operator==(const SynthNote&) const = default;

    Frame renderFrame() noexcept;
    Shaped shapeFrame() noexcept;
    Frame applyLevel(const Shaped& shaped, float level) const noexcept;
    float nextFrequency() noexcept;
    float nextOscillator(float freqHz) noexcept;
    Frame nextNoise() noexcept;
    dsp::SvfCoeffs nextFilterTuning() noexcept;
    float drive(float x, float& memory) const noexcept;
    float filter(float x, Channel& channel, const dsp::SvfCoeffs& tuning) const noexcept;
    /// Before the level.
    float nextClick() noexcept;

    /// With the velocity and the humanising worked in.
    SynthPatch patch;
    std::uint32_t number = 0;
    /// In frames.
    std::int64_t age = 0;

    SynthEnvelope ampEnv;
    SynthEnvelope noiseEnv;
    float dropEnv = 1.0f;
    float pitchEnv = 1.0f;
    float sweepEnv = 1.0f;

    double phase = 0.0;
    double osc2Phase = 0.0;
    std::array<double, clusterRatios.size()> clusterPhases{};
    std::array<Channel, 2> channels;

    dsp::Rng clickNoise;
    float clickEnv = 1.0f;
    float clickLows = 0.0f;
};

} // namespace bt6::engine
