#pragma once

#include "dsp/filter/Denormal.h"

namespace bt6::dsp {

/// The tuning of a state-variable section.
struct SvfCoeffs {
    /// `prewarped` is tan(pi * cutoff / rate) and `damping` is 1 / Q.
    SvfCoeffs(float prewarped, float damping) noexcept
        : g(prewarped > 0.0f ? prewarped : 1.0e-6f), k(damping), a1(1.0f / ((g + k) * g + 1.0f)), a2(a1 * g), a3(a2 * g)
    {}

    float g, k, a1, a2, a3;
};

/// A trapezoidal (zero-delay-feedback) state-variable filter, which stays stable while its tuning moves.
struct SvfSection {
    struct Outputs {
        float low, band, high;
    };

    Outputs tick(float x, const SvfCoeffs& coeffs) noexcept
    {
        const float input = x - ic2;
        const float band = coeffs.a1 * ic1 + coeffs.a2 * input;
        const float low = ic2 + coeffs.a2 * ic1 + coeffs.a3 * input;
        ic1 = flushDenormal(2.0f * band - ic1);
        ic2 = flushDenormal(2.0f * low - ic2);
        return {flushDenormal(low), flushDenormal(band), flushDenormal(x - coeffs.k * band - low)};
    }

    float ic1 = 0.0f;
    float ic2 = 0.0f;

    bool operator==(const SvfSection&) const = default;
};

} // namespace bt6::dsp
