/*
 * Each design derives a cosine and a bandwidth term from rate, frequency and Q, forms six
 * coefficients in double precision, and has `normalised` divide them by a0 and round to float.
 * Low-pass, high-pass, band-pass and notch differ only in their numerators, while the gain of a
 * bell or shelf moves its poles too.
 */
#include "dsp/filter/Biquad.h"

#include "dsp/math/SeriesMath.h"

#include <numbers>

namespace bt6::dsp {
namespace {

/// The terms that every design is written in.
struct Tuning {
    Tuning(double sampleRate, double freqHz, double q) noexcept
    {
        const double w0 = 2.0 * std::numbers::pi * freqHz / sampleRate;
        cosw = seriesCos(w0);
        alpha = seriesSin(w0) / (2.0 * q);
    }

    double cosw, alpha;
};

BiquadCoeffs normalised(double b0, double b1, double b2, double a0, double a1, double a2) noexcept
{
    const auto overA0 = [a0](double value) { return static_cast<float>(value / a0); };
    return {overA0(b0), overA0(b1), overA0(b2), overA0(a1), overA0(a2)};
}

/// The designs without a gain share their poles.
BiquadCoeffs withZeros(const Tuning& t, double b0, double b1, double b2) noexcept
{
    // For frequencies between 0 and half the rate, a positive `alpha` keeps the poles inside the
    // unit circle.
    return normalised(b0, b1, b2, 1.0 + t.alpha, -2.0 * t.cosw, 1.0 - t.alpha);
}

double halfGain(double gainDb) noexcept
{
    // The square root of the linear gain, since zeros and poles each contribute one factor of it:
    // 12 dB gives about 1.995, whose square is about 3.98.
    return seriesExp(std::numbers::ln10 * gainDb / 40.0);
}

/// The high shelf is the low shelf mirrored about a quarter of the rate: `side` is +1 for low and -1 for high.
BiquadCoeffs shelf(const Tuning& t, double gainDb, double side) noexcept
{
    const double a = halfGain(gainDb);
    // Negating the cosine moves the corner to half the rate minus `freqHz`; `side` on b1 and a1
    // then mirrors the response back onto `freqHz`.
    const double cosw = side * t.cosw;
    const double slope = 2.0 * seriesSqrt(a) * t.alpha;
    const double zeros = (a + 1.0) - (a - 1.0) * cosw;
    const double poles = (a + 1.0) + (a - 1.0) * cosw;
    return normalised(a * (zeros + slope), side * 2.0 * a * ((a - 1.0) - (a + 1.0) * cosw), a * (zeros - slope),
                      poles + slope, side * -2.0 * ((a - 1.0) + (a + 1.0) * cosw), poles - slope);
}

} // namespace

BiquadCoeffs lowPassCoeffs(double sampleRate, double freqHz, double q) noexcept
{
    const Tuning t(sampleRate, freqHz, q);
    // Numerator and denominator both sum to 2 * (1 - cosw), so the gain at 0 Hz is 1.
    return withZeros(t, (1.0 - t.cosw) / 2.0, 1.0 - t.cosw, (1.0 - t.cosw) / 2.0);
}

BiquadCoeffs highPassCoeffs(double sampleRate, double freqHz, double q) noexcept
{
    const Tuning t(sampleRate, freqHz, q);
    return withZeros(t, (1.0 + t.cosw) / 2.0, -(1.0 + t.cosw), (1.0 + t.cosw) / 2.0);
}

BiquadCoeffs bandPassCoeffs(double sampleRate, double freqHz, double q) noexcept
{
    const Tuning t(sampleRate, freqHz, q);
    return withZeros(t, t.alpha, 0.0, -t.alpha);
}

BiquadCoeffs notchCoeffs(double sampleRate, double freqHz, double q) noexcept
{
    const Tuning t(sampleRate, freqHz, q);
    return withZeros(t, 1.0, -2.0 * t.cosw, 1.0);
}

BiquadCoeffs bellCoeffs(double sampleRate, double freqHz, double q, double gainDb) noexcept
{
    const Tuning t(sampleRate, freqHz, q);
    const double a = halfGain(gainDb);
    // At 0 dB `a` is 1 and numerator equals denominator; negating the gain swaps the two.
    return normalised(1.0 + t.alpha * a, -2.0 * t.cosw, 1.0 - t.alpha * a, 1.0 + t.alpha / a, -2.0 * t.cosw,
                      1.0 - t.alpha / a);
}

BiquadCoeffs lowShelfCoeffs(double sampleRate, double freqHz, double q, double gainDb) noexcept
{
    return shelf({sampleRate, freqHz, q}, gainDb, 1.0);
}

BiquadCoeffs highShelfCoeffs(double sampleRate, double freqHz, double q, double gainDb) noexcept
{
    return shelf({sampleRate, freqHz, q}, gainDb, -1.0);
}

} // namespace bt6::dsp
