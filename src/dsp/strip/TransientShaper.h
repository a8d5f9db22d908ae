#pragma once

#include "dsp/strip/EnvelopeFollower.h"

#include <array>
#include <span>

namespace bt6::dsp {

struct ShaperSettings {
    bool on = false;
    /// -100..+100.
    float attack = 0.0f;
    /// -100..+100.
    float sustain = 0.0f;

    bool operator==(const ShaperSettings&) const = default;
};

/// Raises or lowers the attack and the sustain of each hit, whatever its level. The followers also run while it is
/// off, so they are settled when it is switched on. It belongs to one thread and never allocates.
class TransientShaper {
public:
    using State = std::array<EnvelopeFollower::State, 4>;

    void setSampleRate(double rate) noexcept;

    /// Clamps `wanted` in place and applies it.
    void configure(ShaperSettings& wanted) noexcept;

    void reset() noexcept;

    /// Shapes in place. `gains` is empty, or long enough to receive every sample's gain.
    void process(std::span<float> left, std::span<float> right, std::span<float> gains = {}) noexcept;

    State runningState() const noexcept;

private:
    ShaperSettings settings;
    float attackAmount = 0.0f;
    float sustainAmount = 0.0f;
    EnvelopeFollower fastPeak;
    EnvelopeFollower slowPeak;
    EnvelopeFollower bodyPeak;
    EnvelopeFollower sustainEnv;
};

} // namespace bt6::dsp
