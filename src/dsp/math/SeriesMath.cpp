/*
 * Computes sine, exponential and logarithm by series of fixed length, which converge fast only
 * near their centre. So each first folds its argument by a period or by powers of two. Cosine goes
 * through sine, and square root through logarithm and exponential, so changes to those carry over.
 */
#include "dsp/math/SeriesMath.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

namespace bt6::dsp {

namespace {

using std::numbers::ln2;
using std::numbers::pi;
using std::numbers::sqrt2;

constexpr double unbounded = std::numeric_limits<double>::infinity();
constexpr double logOfZero = -1e308;
constexpr double largestAngle = 1e18;
constexpr double largestExponent = 1000.0;

std::int64_t floorToInteger(double x) noexcept
{
    // The cast rounds towards zero, which is one too high for a negative fraction: -2.5 gives -2,
    // then -3.
    const auto truncated = static_cast<std::int64_t>(x);
    return static_cast<double>(truncated) > x ? truncated - 1 : truncated;
}

double powerOfTwo(std::int64_t exponent) noexcept
{
    constexpr int stride = 30;
    double factor = 1.0;
    for (; exponent >= stride; exponent -= stride)
        factor *= 1 << stride;
    return factor * (1 << exponent);
}

} // namespace

double seriesSin(double x) noexcept
{
    if (!(std::abs(x) < largestAngle))
        return std::numeric_limits<double>::quiet_NaN();

    x -= static_cast<double>(floorToInteger(x / (2.0 * pi) + 0.5)) * (2.0 * pi);
    // Sine mirrors about a quarter turn, so the series never sees more than about pi / 2.
    if (x > pi / 2.0)
        x = pi - x;
    else if (x < -pi / 2.0)
        x = -pi - x;

    const double negatedSquare = -x * x;
    double term = x;
    double sum = x;
    for (int power = 1; power <= 19; power += 2) {
        term = term * negatedSquare / ((power + 1) * (power + 2));
        sum += term;
    }
    return sum;
}

double seriesCos(double x) noexcept
{
    return seriesSin(x + pi / 2.0);
}

double seriesExp(double x) noexcept
{
    if (std::isnan(x))
        return x;
    if (std::abs(x) > largestExponent)
        return x > 0.0 ? unbounded : 0.0;

    // For x = 1, octaves is 1 and rest 0.307; the series gives 1.359, which doubles to 2.718.
    const auto octaves = floorToInteger(x / ln2 + 0.5);
    const double rest = x - static_cast<double>(octaves) * ln2;
    double term = 1.0;
    double sum = 1.0;
    for (int n = 1; n <= 14; ++n) {
        term *= rest / n;
        sum += term;
    }
    return octaves >= 0 ? sum * powerOfTwo(octaves) : sum / powerOfTwo(-octaves);
}

double seriesLog(double x) noexcept
{
    if (x <= 0.0)
        return logOfZero;
    // Infinity would never leave the halving loop below.
    if (!std::isfinite(x))
        return x;

    // 10 is halved three times to 1.25, so the result is 3 * ln2 + ln 1.25 = 2.303.
    int octaves = 0;
    for (; x >= sqrt2; x *= 0.5)
        ++octaves;
    for (; x < sqrt2 / 2.0; x *= 2.0)
        --octaves;

    const double ratio = (x - 1.0) / (x + 1.0);
    const double square = ratio * ratio;
    double power = ratio;
    double sum = ratio;
    for (int n = 3; n <= 29; n += 2) {
        power *= square;
        sum += power / n;
    }
    return octaves * ln2 + 2.0 * sum;
}

double seriesSqrt(double x) noexcept
{
    if (x <= 0.0)
        return 0.0;
    if (!std::isfinite(x))
        return x;

    // Newton steps roughly square the relative error, so three are enough to polish this estimate.
    double root = seriesExp(seriesLog(x) * 0.5);
    for (int step = 0; step < 3; ++step)
        root = (x / root + root) / 2.0;
    return root;
}

} // namespace bt6::dsp
