/*
 * Checks a linear predictor of ringing sounds against independent calculations on synthetic
 * signals. Seeded noise and decaying partials supply the input, and a dense solver and plain loops
 * supply the expected values. A fit gives coefficients `a` with `a[0]` = 1, and the error at
 * sample n is the sum of `a[k]` * x[n - k], so the samples just before a judged stretch must exist
 * too. The residual calls come after a successful fit and reuse its coefficients, even when the
 * signal has been changed since.
 */
#include "dsp/detect/RingPredictor.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace bt6::dsp {
namespace {

constexpr double rate = 44100.0;

// Samples the window at n + 0.5, so it is symmetric and no end sample is weighted by zero: four
// samples get about 0.146, 0.854, 0.854 and 0.146.
std::vector<float> hann(const std::vector<float>& x)
{
    std::vector<float> out(x.size());
    for (std::size_t n = 0; n < x.size(); ++n)
        out[n] = static_cast<float>(
            0.5 *
            (1.0 - std::cos(2.0 * std::numbers::pi * (static_cast<double>(n) + 0.5) / static_cast<double>(x.size()))) *
            x[n]);
    return out;
}

/// The predictor that minimises the windowed span's error, from its normal equations solved by Gaussian elimination.
std::vector<double> solveNormalEquations(const std::vector<float>& span, int order)
{
    const auto x = hann(span);
    std::vector<double> r(static_cast<std::size_t>(order) + 1);
    for (int lag = 0; lag <= order; ++lag)
        for (std::size_t n = static_cast<std::size_t>(lag); n < x.size(); ++n)
            r[static_cast<std::size_t>(lag)] += static_cast<double>(x[n]) * x[n - static_cast<std::size_t>(lag)];
    // Raises the matrix diagonal by one part in 1e9, which keeps the elimination further from a
    // singular matrix when the span is almost purely tonal.
    r[0] *= 1.0 + 1e-9;

    // R a = -r, R[i][j] = r[|i - j|], unknowns a[1..order].
    const int n = order;
    // Each row has one column more than there are unknowns; the last holds the right-hand side, so
    // row swaps and eliminations carry it along.
    std::vector<std::vector<double>> m(static_cast<std::size_t>(n),
                                       std::vector<double>(static_cast<std::size_t>(n) + 1));
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j)
            m[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = r[static_cast<std::size_t>(std::abs(i - j))];
        m[static_cast<std::size_t>(i)][static_cast<std::size_t>(n)] = -r[static_cast<std::size_t>(i) + 1];
    }
    // Clears each column below and above its pivot, so no back substitution is needed. Swapping
    // rows reorders equations, not unknowns, so the results still come out in coefficient order.
    for (int col = 0; col < n; ++col) {
        int pivot = col;
        for (int row = col + 1; row < n; ++row)
            if (std::abs(m[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)]) >
                std::abs(m[static_cast<std::size_t>(pivot)][static_cast<std::size_t>(col)]))
                pivot = row;
        std::swap(m[static_cast<std::size_t>(col)], m[static_cast<std::size_t>(pivot)]);
        for (int row = 0; row < n; ++row) {
            if (row == col)
                continue;
            // Taken before the inner loop, whose first step overwrites the entry it is computed
            // from.
            const double f = m[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] /
                             m[static_cast<std::size_t>(col)][static_cast<std::size_t>(col)];
            for (int k = col; k <= n; ++k)
                m[static_cast<std::size_t>(row)][static_cast<std::size_t>(k)] -=
                    f * m[static_cast<std::size_t>(col)][static_cast<std::size_t>(k)];
        }
    }
    // Entry 0 keeps the 1.0, the weight of the sample being predicted; the loop fills only entries
    // 1 to n.
    std::vector<double> a(static_cast<std::size_t>(n) + 1, 1.0);
    for (int i = 0; i < n; ++i)
        a[static_cast<std::size_t>(i) + 1] = m[static_cast<std::size_t>(i)][static_cast<std::size_t>(n)] /
                                             m[static_cast<std::size_t>(i)][static_cast<std::size_t>(i)];
    return a;
}

// `level` is the standard deviation. Equal seeds give equal samples, so a failure repeats from run
// to run.
std::vector<float> noise(std::size_t length, unsigned seed, float level = 1.0f)
{
    std::mt19937 random(seed);
    std::normal_distribution<float> gauss(0.0f, level);
    std::vector<float> out(length);
    for (auto& v : out)
        v = gauss(random);
    return out;
}

/// A tom's ring: three partials fading by 0.25 s per neper, with a little noise under it.
std::vector<float> ring(std::size_t length)
{
    // Three decaying sines alone satisfy a recurrence of order 6 exactly; the faint noise leaves
    // something that no predictor can foretell.
    auto out = noise(length, 7, 1e-4f);
    for (std::size_t n = 0; n < length; ++n) {
        const double t = static_cast<double>(n) / rate;
        out[n] += static_cast<float>(std::exp(-t / 0.25) * (0.5 * std::sin(2.0 * std::numbers::pi * 110.0 * t) +
                                                            0.3 * std::sin(2.0 * std::numbers::pi * 183.0 * t + 1.0) +
                                                            0.2 * std::sin(2.0 * std::numbers::pi * 247.0 * t + 2.0)));
    }
    return out;
}

TEST(RingPredictor, MatchesTheNormalEquationsSolvedDirectly)
{
    for (const int order : {1, 2, 8, 13, 16}) {
        auto span = ring(1300);
        // The stronger hiss fills the spectrum between the partials, so that the two solvers are
        // not compared on a nearly singular system where rounding would dominate.
        const auto hiss = noise(span.size(), 3, 0.05f);
        for (std::size_t n = 0; n < span.size(); ++n)
            span[n] += hiss[n];
        RingPredictor predictor;
        ASSERT_TRUE(predictor.fit(span, order)) << order;
        const auto expected = solveNormalEquations(span, order);
        const auto got = predictor.coefficients();
        ASSERT_EQ(got.size(), expected.size());
        // The tolerance is absolute for small coefficients and relative for large ones: an
        // expected value of 3 may be missed by 4e-6.
        for (std::size_t k = 0; k < got.size(); ++k)
            EXPECT_NEAR(got[k], expected[k], 1e-6 * (1.0 + std::abs(expected[k]))) << order << " " << k;
    }
}

TEST(RingPredictor, RecoversAResonatorDrivenByNoise)
{
    // x[n] = 2 r cos(w) x[n-1] - r^2 x[n-2] + e[n]: the predictor of order 2 is that resonator's own.
    const double radius = 0.995, w = 2.0 * std::numbers::pi * 440.0 / rate;
    // The drive has unit variance, so the mean squared error left over should be near 1. Over 2048
    // samples that mean scatters by about sqrt(2 / 2048) = 0.03, well inside the 0.1 allowed.
    const auto drive = noise(4096, 11);
    std::vector<float> x(drive.size());
    double x1 = 0.0, x2 = 0.0;
    for (std::size_t n = 0; n < x.size(); ++n) {
        const double v = 2.0 * radius * std::cos(w) * x1 - radius * radius * x2 + drive[n];
        x[n] = static_cast<float>(v);
        // The older state must take `x1` before `x1` is replaced. Both stay in double, so rounding
        // to float does not feed back into the resonator.
        x2 = x1;
        x1 = v;
    }
    RingPredictor predictor;
    ASSERT_TRUE(predictor.fit(x, 2));
    // Moving the recurrence to one side flips the signs: e[n] = x[n] - 1.986 x[n-1] + 0.990
    // x[n-2].
    EXPECT_NEAR(predictor.coefficients()[1], -2.0 * radius * std::cos(w), 0.01);
    EXPECT_NEAR(predictor.coefficients()[2], radius * radius, 0.01);
    // What is left is the drive itself.
    EXPECT_NEAR(predictor.residualEnergy(x, 2048, 2048), 1.0, 0.1);
}

TEST(RingPredictor, ForetellsARingButNotAStrokeOnIt)
{
    const std::size_t fitStart = 1000, fitLength = 1323, onset = fitStart + fitLength; // 30 ms, then 3 ms judged
    constexpr std::size_t judged = 132;
    auto signal = ring(onset + 2000);
    RingPredictor predictor;
    ASSERT_TRUE(predictor.fit(std::span(signal).subspan(fitStart, fitLength), 12));
    const double fitError = predictor.residualEnergy(signal, fitStart, fitLength);
    // The judged samples start where the fitted span ends, so none of them influenced the
    // coefficients.
    const double ringGoesOn = predictor.residualEnergy(signal, onset, judged);
    EXPECT_LT(ringGoesOn, 4.0 * fitError);

    // A stroke 15 dB under the ring's level: a click and a new pitch.
    double ringEnergy = 0.0;
    for (std::size_t n = onset; n < onset + judged; ++n)
        ringEnergy += signal[n] * signal[n];
    ringEnergy /= judged;
    // -15 dB is an amplitude factor of 10^(-0.75), about 0.178, applied to the ring's RMS over the
    // judged stretch.
    const double strokeLevel = std::sqrt(ringEnergy) * std::pow(10.0, -15.0 / 20.0);
    for (std::size_t n = onset; n < signal.size(); ++n) {
        const double t = static_cast<double>(n - onset) / rate;
        signal[n] += static_cast<float>(strokeLevel * std::exp(-t / 0.1) * std::sin(2.0 * std::numbers::pi * 97.0 * t));
    }
    // The added sine is zero at the onset, so this single sample supplies the click.
    signal[onset] += static_cast<float>(strokeLevel);
    const double withStroke = predictor.residualEnergy(signal, onset, judged);
    EXPECT_GT(withStroke, 30.0 * ringGoesOn);

    std::vector<float> errors(judged);
    predictor.residual(signal, onset, errors);
    double sum = 0.0;
    for (const float e : errors)
        sum += static_cast<double>(e) * e;
    // The errors were rounded to float on the way out, so the two results agree closely rather
    // than exactly.
    EXPECT_NEAR(sum / judged, withStroke, 1e-6 * withStroke);
}

TEST(RingPredictor, SumsAndPredictsAsThePlainLoopsDoToTheBit)
{
    // Every order, and lengths around the four lags and four samples taken side by side.
    for (const std::size_t length : {3u, 5u, 33u, 34u, 35u, 36u, 37u, 1323u}) {
        auto x = ring(length);
        const auto hiss = noise(length, 5, 0.05f);
        for (std::size_t n = 0; n < length; ++n)
            x[n] += hiss[n];
        for (int order = 1; order <= RingPredictor::maxOrder; ++order) {
            std::array<double, RingPredictor::maxOrder + 1> r;
            // A marker value: entries above the requested order must come back untouched.
            r.fill(-7.0);
            RingPredictor::autocorrelation(x, order, r);
            for (int lag = 0; lag <= RingPredictor::maxOrder; ++lag) {
                // Exact equality depends on the order of addition, here from the lowest sample up,
                // because floating-point sums change when regrouped.
                double sum = 0.0;
                for (std::size_t n = static_cast<std::size_t>(lag); n < length; ++n)
                    sum += static_cast<double>(x[n]) * x[n - static_cast<std::size_t>(lag)];
                // Lags at or beyond the length have no products and expect 0: with length 3 and
                // order 5, lags 3 to 5 are 0 and higher ones keep -7.
                EXPECT_EQ(r[static_cast<std::size_t>(lag)], lag <= order ? sum : -7.0)
                    << length << " " << order << " " << lag;
            }
        }
    }

    auto signal = ring(3000);
    const auto hiss = noise(signal.size(), 9, 0.05f);
    for (std::size_t n = 0; n < signal.size(); ++n)
        signal[n] += hiss[n];
    for (const int order : {1, 3, 4, 5, 16, 32}) {
        RingPredictor predictor;
        ASSERT_TRUE(predictor.fit(std::span(signal).first(1323), order));
        const auto a = predictor.coefficients();
        const auto plainError = [&](std::size_t n) {
            double e = signal[n];
            for (int k = 1; k <= order; ++k)
                e += a[static_cast<std::size_t>(k)] * signal[n - static_cast<std::size_t>(k)];
            return e;
        };
        // Starting at `order` is the earliest place where every needed past sample exists; 1000
        // lies well inside, and 1000 + 1323 still fits in the 3000 samples.
        for (const std::size_t from : {static_cast<std::size_t>(order), std::size_t{1000}})
            for (const std::size_t count : {1u, 3u, 4u, 63u, 64u, 65u, 130u, 1323u}) {
                // The extra last element shows whether anything is written past the requested
                // count.
                std::vector<float> errors(count + 1, -7.0f);
                predictor.residual(signal, from, std::span(errors).first(count));
                double sum = 0.0;
                for (std::size_t i = 0; i < count; ++i) {
                    // The error is squared in double, before any rounding to float, which the
                    // exact comparison of the energy relies on.
                    const double e = plainError(from + i);
                    sum += e * e;
                    ASSERT_EQ(errors[i], static_cast<float>(e)) << order << " " << from << " " << count << " " << i;
                }
                EXPECT_EQ(errors[count], -7.0f);
                EXPECT_EQ(predictor.residualEnergy(signal, from, count), sum / static_cast<double>(count))
                    << order << " " << from << " " << count;
            }
    }
}

TEST(RingPredictor, FitsNothingOnSilenceOrTooShortASpan)
{
    RingPredictor predictor;
    EXPECT_FALSE(predictor.fit(std::vector<float>(500, 0.0f), 8));
    // For order 8, 16 samples are refused while 17 are accepted below.
    EXPECT_FALSE(predictor.fit(ring(16), 8));
    EXPECT_FALSE(predictor.fitted());
    // Without a fit the result is -1, which no mean of squares can be. The later successful fit
    // shows that earlier failures do not spoil the object.
    EXPECT_EQ(predictor.residualEnergy(ring(100), 50, 10), -1.0);
    EXPECT_TRUE(predictor.fit(ring(17), 8));
}

} // namespace
} // namespace bt6::dsp
