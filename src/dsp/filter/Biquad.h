#pragma once

#include "dsp/filter/Denormal.h"

namespace bt6::dsp {

/// A second-order section, already divided by a0. The default passes its input unchanged.
struct BiquadCoeffs {
    float b0 = 1.0f;
    float b1 = 0.0f;
    float b2 = 0.0f;
    float a1 = 0.0f;
    float a2 = 0.0f;

    bool operator==(const BiquadCoeffs&) const = default;
};

// The Audio EQ Cookbook designs. They use the series math, so they are bit-identical on every machine.
BiquadCoeffs lowPassCoeffs(double sampleRate, double freqHz, double q) noexcept;
BiquadCoeffs highPassCoeffs(double sampleRate, double freqHz, double q) noexcept;
/// The peak gain is 0 dB at any `q`.
BiquadCoeffs bandPassCoeffs(double sampleRate, double freqHz, double q) noexcept;
BiquadCoeffs notchCoeffs(double sampleRate, double freqHz, double q) noexcept;
BiquadCoeffs bellCoeffs(double sampleRate, double freqHz, double q, double gainDb) noexcept;
BiquadCoeffs lowShelfCoeffs(double sampleRate, double freqHz, double q, double gainDb) noexcept;
BiquadCoeffs highShelfCoeffs(double sampleRate, double freqHz, double q, double gainDb) noexcept;

/// The highest frequency that a filter may be tuned to, as a share of the sample rate.
inline constexpr double maxFilterFreqShare = 0.49;

/// A running section in transposed direct form II.
struct Tdf2Biquad {
    BiquadCoeffs coeffs;
    float z1 = 0.0f;
    float z2 = 0.0f;

    float tick(float x) noexcept
    {
        const float y = coeffs.b0 * x + z1;
        z1 = flushDenormal(coeffs.b1 * x - coeffs.a1 * y + z2);
        z2 = flushDenormal(coeffs.b2 * x - coeffs.a2 * y);
        return y;
    }

    void reset() noexcept { z1 = z2 = 0.0f; }

    bool operator==(const Tdf2Biquad&) const = default;
};

} // namespace bt6::dsp
