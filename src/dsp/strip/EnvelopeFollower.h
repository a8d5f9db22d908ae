#pragma once

#include "dsp/filter/Denormal.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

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

    /// Feeds `input(i)` for each of `samples` to three `peak` followers and one `sustain` follower, with the same
    /// operations as their own calls, side by side in one vector. Their levels are not returned.
    template <class Input>
    static void advanceSideBySide(const std::array<EnvelopeFollower*, 3>& peaks, EnvelopeFollower& sustainer,
                                  std::size_t samples, Input input) noexcept;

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

template <class Input>
void EnvelopeFollower::advanceSideBySide(const std::array<EnvelopeFollower*, 3>& peaks, EnvelopeFollower& sustainer,
                                         std::size_t samples, Input input) noexcept
{
    using Lanes = float __attribute__((vector_size(16)));
    using Bits = std::uint32_t __attribute__((vector_size(16)));
    constexpr Bits magnitudeBits{0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff};
    constexpr Bits exponentBits{0x7f800000, 0x7f800000, 0x7f800000, 0x7f800000};
    constexpr float unlimited = std::numeric_limits<float>::infinity();
    const auto flush = [&](Lanes value) {
        const Bits bits = std::bit_cast<Bits>(value);
        return std::bit_cast<Lanes>(bits & ~std::bit_cast<Bits>((bits & exponentBits) == 0));
    };

    // The sustain form is the peak form with a gain of one, a ceiling of one and its own coefficient: where it rises,
    // the level plus no change of it is the input.
    const Lanes scale{peaks[0]->controls.gain * 1.5f, peaks[1]->controls.gain * 1.5f, peaks[2]->controls.gain * 1.5f,
                      1.0f};
    const Lanes ceiling{unlimited, unlimited, unlimited, 1.0f};
    const Lanes attack{peaks[0]->attackCoeff, peaks[1]->attackCoeff, peaks[2]->attackCoeff, sustainer.attackCoeff};
    Lanes release{peaks[0]->releaseCoeff, peaks[1]->releaseCoeff, peaks[2]->releaseCoeff, 0.0f};
    Lanes level{peaks[0]->state.level, peaks[1]->state.level, peaks[2]->state.level, sustainer.state.level};
    Lanes smoothed{peaks[0]->state.smoothed, peaks[1]->state.smoothed, peaks[2]->state.smoothed,
                   sustainer.state.smoothed};
    float decayCoeff = sustainer.decayCoeff;

    for (std::size_t i = 0; i < samples; ++i) {
        const float x = input(i);
        const Lanes spread{x, x, x, x};
        Lanes heard = std::bit_cast<Lanes>(std::bit_cast<Bits>(scale * spread) & magnitudeBits);
        heard = ceiling < heard ? ceiling : heard;
        const float coeff = heard[3] > level[3] ? sustainer.decayStart : decayCoeff;
        decayCoeff = std::min(coeff * sustainer.decayGrowth, 1.0f);
        release[3] = coeff;
        const Lanes held = heard > level ? heard : level;
        level = flush(held + (heard - held) * release);
        smoothed = flush(smoothed + (level - smoothed) * attack);
    }

    for (std::size_t lane = 0; lane < peaks.size(); ++lane)
        peaks[lane]->state = {level[lane], smoothed[lane]};
    sustainer.state = {level[3], smoothed[3]};
    sustainer.decayCoeff = decayCoeff;
}

} // namespace bt6::dsp
