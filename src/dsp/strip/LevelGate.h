#pragma once

#include <cstdint>
#include <span>

namespace bt6::dsp {

struct GateSettings {
    bool on = false;
    float thresholdDb = -40.0f;
    float attackMs = 0.3f;
    float holdMs = 80.0f;
    float releaseMs = 140.0f;

    bool operator==(const GateSettings&) const = default;
};

/// A stereo noise gate. It follows the signal even while off, so switching it is only a 2 ms fade.
/// It belongs to one thread and never allocates.
class LevelGate {
public:
    enum class Phase : std::uint8_t { Closed, Opening, Holding, Closing };

    struct State {
        Phase phase = Phase::Closed;
        int holdLeft = 0;
        double envelope = 0.0;
        float smoothedGain = 0.0f;
        /// How much of the gate is applied, 0..1.
        float amount = 0.0f;

        bool operator==(const State&) const = default;
    };

    /// Closes the gate and jumps to its on or off setting.
    void setSampleRate(double rate) noexcept;

    /// Clamps `wanted` in place and applies it. Costs one comparison when nothing changed.
    void configure(GateSettings& wanted) noexcept;

    /// Gates in place, and writes the envelope (0..1) into `gainOut` as far as that reaches.
    void process(std::span<float> left, std::span<float> right, std::span<float> gainOut) noexcept;

    const State& runningState() const noexcept { return state; }

private:
    bool staysClosed(std::span<const float> left, std::span<const float> right) const noexcept;
    void stepEnvelope(bool loud) noexcept;
    float nextGain() noexcept;
    float targetAmount() const noexcept { return settings.on ? 1.0f : 0.0f; }
    bool isSettledOpen() const noexcept
    {
        return state.phase == Phase::Holding && state.smoothedGain == 1.0f && state.amount == targetAmount();
    }

    GateSettings settings;
    GateSettings lastSettings;
    double sampleRate = 44100.0;
    /// The rate that the coefficients were derived for; 0 before the first `configure`.
    double lastRate = 0.0;
    double thresholdLin = 0.01;
    /// The least float level that reaches `thresholdLin`.
    float loudFrom = 0.0100000007f;
    double attackCoeff = 0.0;
    double releaseCoeff = 0.0;
    int holdSamples = 0;
    float amountStep = 1.0f;
    State state;
};

} // namespace bt6::dsp
