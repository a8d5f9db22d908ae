#include "dsp/strip/EnvelopeFollower.h"

namespace bt6::dsp {
namespace {

/// The one-pole coefficient for a time control, which spans 2^-9 to 2^3.
float coeffFor(float timeParam, float rateConst) noexcept
{
    const float time = std::pow(2.0f, 12.0f * timeParam - 9.0f);
    return std::clamp(rateConst / (time + 1.0e-8f), 0.0f, 1.0f);
}

} // namespace

void EnvelopeFollower::setSampleRate(double rate) noexcept
{
    rateConst = 6.2831855f / static_cast<float>(rate);
    decayGrowth = static_cast<float>(rate) / 88200.0f * 0.00001f + 1.0f;
}

void EnvelopeFollower::configure(float attackParam, float releaseParam, float gain, bool fast) noexcept
{
    if (const Controls wanted{attackParam, releaseParam, gain, fast, rateConst}; wanted != controls) {
        controls = wanted;
        // Above 1 the smoother would overshoot, and above 2 diverge.
        attackCoeff = std::min(coeffFor(attackParam, rateConst) * (fast ? 8.0f : 1.0f), 1.0f);
        releaseCoeff = coeffFor(releaseParam, rateConst);
        decayStart = coeffFor(releaseParam, 0.05f * rateConst);
    }
    decayCoeff = decayStart;
}

void EnvelopeFollower::reset() noexcept
{
    state = {};
    decayCoeff = decayStart;
}

// The loop runs for every sample of every shaper, so it is also built for wider vectors, whose three-operand
// instructions and blends it needs fewer of; each lane still rounds as the scalar code does.
#if defined(__x86_64__) && !defined(BT6_SANITIZED)
__attribute__((target_clones("avx2", "default")))
#endif
void EnvelopeFollower::advanceSideBySide(const std::array<EnvelopeFollower*, 3>& peaks, EnvelopeFollower& sustainer,
                                         std::span<const float> inputs) noexcept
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
    const auto select = [](Bits mask, Lanes chosen, Lanes otherwise) {
        return std::bit_cast<Lanes>((std::bit_cast<Bits>(chosen) & mask) | (std::bit_cast<Bits>(otherwise) & ~mask));
    };
    // `a < b ? a : b` and `a > b ? a : b`, which the processor's own minimum and maximum give in one step each.
    const auto lesser = [&](Lanes a, Lanes b) {
#if defined(__SSE__)
        return __builtin_ia32_minps(a, b);
#else
        return select(std::bit_cast<Bits>(a < b), a, b);
#endif
    };
    const auto greater = [&](Lanes a, Lanes b) {
#if defined(__SSE__)
        return __builtin_ia32_maxps(a, b);
#else
        return select(std::bit_cast<Bits>(a > b), a, b);
#endif
    };

    // The sustain form is the peak form with a gain of one, a ceiling of one and a coefficient of its own, which a
    // rise restarts and every sample grows. The peak forms' fixed coefficients pass through the same steps
    // unchanged: a rise restarts them at themselves, and as none is above 1, growing by 1 and limiting to 1 keeps
    // them.
    const Lanes scale{peaks[0]->controls.gain * 1.5f, peaks[1]->controls.gain * 1.5f, peaks[2]->controls.gain * 1.5f,
                      1.0f};
    const Lanes ceiling{unlimited, unlimited, unlimited, 1.0f};
    const Lanes attack{peaks[0]->attackCoeff, peaks[1]->attackCoeff, peaks[2]->attackCoeff, sustainer.attackCoeff};
    const Lanes restart{peaks[0]->releaseCoeff, peaks[1]->releaseCoeff, peaks[2]->releaseCoeff, sustainer.decayStart};
    const Lanes growth{1.0f, 1.0f, 1.0f, sustainer.decayGrowth};
    const Lanes ones{1.0f, 1.0f, 1.0f, 1.0f};
    Lanes decay{peaks[0]->releaseCoeff, peaks[1]->releaseCoeff, peaks[2]->releaseCoeff, sustainer.decayCoeff};
    Lanes level{peaks[0]->state.level, peaks[1]->state.level, peaks[2]->state.level, sustainer.state.level};
    Lanes smoothed{peaks[0]->state.smoothed, peaks[1]->state.smoothed, peaks[2]->state.smoothed,
                   sustainer.state.smoothed};

    for (const float x : inputs) {
        const Lanes spread{x, x, x, x};
        Lanes heard = std::bit_cast<Lanes>(std::bit_cast<Bits>(scale * spread) & magnitudeBits);
        heard = lesser(ceiling, heard);
        const Bits rising = std::bit_cast<Bits>(heard > level);
        const Lanes release = select(rising, restart, decay);
        const Lanes grown = release * growth;
        decay = lesser(ones, grown);
        const Lanes held = greater(heard, level);
        level = flush(held + (heard - held) * release);
        smoothed = flush(smoothed + (level - smoothed) * attack);
    }

    for (std::size_t lane = 0; lane < peaks.size(); ++lane)
        peaks[lane]->state = {level[lane], smoothed[lane]};
    sustainer.state = {level[3], smoothed[3]};
    sustainer.decayCoeff = decay[3];
}

} // namespace bt6::dsp
