/*
 * Computes the coefficients of a windowed-sinc low-pass filter, one row per call for a given
 * fractional position. sincRow evaluates windowedSinc tap by tap, which multiplies a sinc
 * stretched by the cutoff with a Kaiser window built on besselI0.
 */
#include "dsp/resample/WindowedSinc.h"

#include <cmath>
#include <numbers>

namespace bt6::dsp {

namespace {

constexpr double kaiserBeta = 9.0;

double kaiser(double x) noexcept
{
    static const double centre = besselI0(kaiserBeta);
    return std::abs(x) < 1.0 ? besselI0(kaiserBeta * std::sqrt(1.0 - x * x)) / centre : 0.0;
}

} // namespace

double sinc(double x) noexcept
{
    return x == 0.0 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
}

double besselI0(double x) noexcept
{
    double term = 1.0;
    double sum = 1.0;
    // Sums the squares of (x/2)^k / k!, deriving each term from the one before; for x = 9 the
    // first is 4.5 squared, 20.25.
    for (int k = 1; k <= 63; ++k) {
        const double ratio = x / (2.0 * k);
        term *= ratio * ratio;
        sum += term;
        if (term < 1e-18 * sum)
            break;
    }
    return sum;
}

double windowedSinc(double distance, int half, double cutoff) noexcept
{
    return sinc(distance * cutoff) * cutoff * kaiser(distance / half);
}

void sincRow(std::span<double> row, int half, double cutoff, double fraction) noexcept
{
    double sum = 0.0;
    for (int tap = 0; tap < std::ssize(row); ++tap) {
        row[tap] = windowedSinc(tap - half + 1 - fraction, half, cutoff);
        sum += row[tap];
    }
    // Dividing by the sum lets every phase pass a constant input unchanged, so the level does not
    // vary with fraction.
    for (double& coefficient : row)
        coefficient /= sum;
}

} // namespace bt6::dsp
