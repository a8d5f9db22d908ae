#pragma once

#include "engine/Ramps.h"
#include "engine/mix/EnergyPair.h"

namespace bt6::engine {

/// The "original" switch: puts the input in place of the output, at the loudness that the output had. Audio thread.
class OriginalComparison {
public:
    void prepare(double rate) noexcept
    {
        sampleRate = rate;
        ramp = restingRamp(0.0f, rate, fadeSeconds);
        energies = {};
        matchGain = 1.0f;
    }

    void setOn(bool on) noexcept
    {
        if (on && ramp.target() != 1.0f) {
            const bool measured = energies.wanted > leastEnergy && energies.reference > leastEnergy;
            matchGain = measured ? std::clamp(energies.matchGain(), lowestGain, highestGain) : 1.0f;
        }
        ramp.setTarget(on ? 1.0f : 0.0f);
    }

    /// Each of `originalSilent` and `outputSilent` says that a signal is known to be +0, whose energy is 0.
    void process(ConstStereoSpan original, StereoSpan output, bool originalSilent = false,
                 bool outputSilent = false) noexcept
    {
        const double originalEnergy = originalSilent ? 0.0 : meanSquare(original);
        const double outputEnergy = outputSilent ? 0.0 : meanSquare(output);
        energies.follow(outputEnergy, originalEnergy, output.frames(), smoothingSeconds * sampleRate);
        crossfade(ramp, output, original, matchGain);
    }

    /// Whether the next `process` leaves the output as it found it.
    bool passesOutput() const noexcept { return ramp.restsAt(0.0f); }

private:
    static constexpr double fadeSeconds = 0.01;
    static constexpr double smoothingSeconds = 2.0;
    static constexpr double leastEnergy = 1e-24;
    static constexpr float lowestGain = 0.251188636f; ///< -12 dB
    static constexpr float highestGain = 3.98107171f; ///< +12 dB

    double sampleRate = 44100.0;
    dsp::LinearRamp ramp{0.0f};
    EnergyPair energies;
    float matchGain = 1.0f;
};

} // namespace bt6::engine
