#pragma once

// Elementary functions as fixed sequences of double-precision operations. Unlike the C library's, their results
// depend on nothing but the argument, so filters and synth voices sound the same on every machine. Any thread.

namespace bt6::dsp {

/// NaN for an argument that is not finite or too large to carry a phase.
double seriesSin(double x) noexcept;

/// The sine a quarter turn further on.
double seriesCos(double x) noexcept;

/// Saturates at 0 and infinity.
double seriesExp(double x) noexcept;

/// -1e308 for x <= 0.
double seriesLog(double x) noexcept;

/// 0 for x <= 0.
double seriesSqrt(double x) noexcept;

/// 10^(db / 20).
inline double seriesDbToGain(double db) noexcept
{
    constexpr double ln10Over20 = 0.11512925464970229;
    return seriesExp(db * ln10Over20);
}

} // namespace bt6::dsp
