#pragma once

#include "dsp/filter/Denormal.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>

namespace bt6::dsp {

/// A level detector followed by a smoother: the building block of the transient shaper.
class EnvelopeFollower {
public:
    struct State {
        float level = 0.0f;
        float smoothed = 0.0f;

        bool operator==(const State&) const = default;
    };

    /// Takes effect with the next `configure`.
    void setSampleRate(double rate) noexcept;

    /// The two times are controls in 0..1 over twelve octaves; `fast` makes the attack eight times quicker.
    /// Restarts the release of `sustain`, even when nothing changed.
    void configure(float attackParam, float releaseParam, float gain, bool fast) noexcept;

    void reset() noexcept;

    /// One sample of the form that rises at once and falls at a fixed rate. Returns 0..1.
    float peak(float x) noexcept
    {
        const float input = std::abs(controls.gain * 1.5f * x);
        const float held = std::max(state.level, input);
        return smooth(held + (input - held) * releaseCoeff);
    }

    /// One sample of the form whose release starts slowly and speeds up until the next rise. Returns 0..1.
    float sustain(float x) noexcept
    {
        const float input = std::min(std::abs(x), 1.0f);
        const bool rising = input > state.level;
        const float coeff = rising ? decayStart : decayCoeff;
        decayCoeff = std::min(coeff * decayGrowth, 1.0f);
        return smooth(rising ? input : state.level + (input - state.level) * coeff);
    }

    const State& runningState() const noexcept { return state; }

    /// Feeds each of `inputs` to three `peak` followers and one `sustain` follower, with the same operations as
    /// their own calls, side by side in one vector. Their levels are not returned.
    static void advanceSideBySide(const std::array<EnvelopeFollower*, 3>& peaks, EnvelopeFollower& sustainer,
                                  std::span<const float> inputs) noexcept;

private:
    struct Controls {
        float attack = 0.0f;
        float release = 0.0f;
        float gain = 0.0f;
        bool fast = false;
        float rateConst = 0.0f;

        bool operator==(const Controls&) const = default;
    };

    float smooth(float level) noexcept
    {
        state.level = flushDenormal(level);
        state.smoothed = flushDenormal(state.smoothed + (state.level - state.smoothed) * attackCoeff);
        return std::clamp(state.smoothed, 0.0f, 1.0f);
    }

    Controls controls;
    float rateConst = 6.2831855f / 44100.0f;
    float attackCoeff = 0.0f;
    float releaseCoeff = 0.0f;
    float decayStart = 0.0f;
    float decayCoeff = 0.0f;
    float decayGrowth = 1.000005f;
    State state;
};

} // namespace bt6::dsp
