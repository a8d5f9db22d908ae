#pragma once

#include "dsp/strip/LinearRamp.h"
#include "engine/mix/EnergyPair.h"

#include <cstdint>

namespace bt6::engine {

/// While kit mode has no stems, plays the input in place of the lanes, as loud as their blends had let it through.
/// Audio thread.
class KitFallback {
public:
    void prepare(double rate) noexcept;

    /// Says that the kit pipeline is bringing the stems in or running. Until they have first been heard, the fallback
    /// is then silence.
    void setKitActive(bool active) noexcept;

    /// For a block with stems. `originalEnergy` is the mean square of what the lanes pass of their inputs.
    void stemsArrived(double originalEnergy, ConstStereoSpan input) noexcept;
    /// For a block without. The lanes return `latency` frames after their stems do.
    void stemsMissing(std::int64_t latency) noexcept;

    /// Whether the lanes are heard alone, so that `process` has nothing to do.
    bool isBypassed() const noexcept { return laneShare.restsAt(1.0f); }
    bool hasTakenOver() const noexcept { return laneShare.restsAt(0.0f); }
    bool stemsEngaged() const noexcept { return engaged; }

    /// Leaves the lanes' share of each frame in `shares`.
    void process(ConstStereoSpan input, StereoSpan output, std::span<float> shares) noexcept;

private:
    double sampleRate = 44100.0;
    dsp::LinearRamp laneShare;
    EnergyPair energies;
    std::int64_t holdFrames = 0;
    bool kitActive = false;
    bool engaged = false;
};

} // namespace bt6::engine
