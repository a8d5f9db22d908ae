#include "dsp/detect/RingPredictor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace bt6::dsp {

namespace {

/// Raising the zero lag by this share lays a noise floor 90 dB under the span, so that a pure tone, whose normal
/// equations are singular, still has a stable solution.
constexpr double noiseFloorShare = 1e-9;

/// Multiplies `span` into `out` by a Hann window of its length, by rotation instead of a cosine a sample.
void applyHann(std::span<const float> span, std::span<float> out) noexcept
{
    const double step = 2.0 * std::numbers::pi / static_cast<double>(span.size());
    const double cosStep = std::cos(step), sinStep = std::sin(step);
    // The window's samples sit at the middles of their cells: cos(step * (n + 1/2)).
    double c = std::cos(0.5 * step), s = std::sin(0.5 * step);
    for (std::size_t n = 0; n < span.size(); ++n) {
        out[n] = static_cast<float>(0.5 * (1.0 - c) * span[n]);
        const double next = c * cosStep - s * sinStep;
        s = s * cosStep + c * sinStep;
        c = next;
    }
}

using Four = double __attribute__((vector_size(32)));
using FourFloats = float __attribute__((vector_size(16)));
constexpr std::size_t four = sizeof(Four) / sizeof(double);

/// Four floats from `at` on, as doubles. Inlined into each version of its callers, so that it has their vectors.
[[gnu::always_inline]] inline void loadFour(const float* at, Four& out) noexcept
{
    FourFloats loaded;
    std::memcpy(&loaded, at, sizeof loaded);
    out = __builtin_convertvector(loaded, Four);
}

} // namespace

// Four lags are summed side by side, each in a lane of its own (lane j of a group from `lag` holds lag + 3 - j, so
// that the four earlier samples load in order). A fit runs in the block that judges a stroke on a ring, so this is
// also built for the wider instruction set.
#if defined(__x86_64__) && !defined(BT6_SANITIZED)
__attribute__((target_clones("avx2", "default")))
#endif
void RingPredictor::autocorrelation(std::span<const float> x, int order, std::span<double, maxOrder + 1> r) noexcept
{
    const std::size_t size = x.size();
    for (std::size_t lag = 0; lag <= static_cast<std::size_t>(order); lag += four) {
        // Each lane's first products, up to where the latest lag of the group has its first, one by one.
        const std::size_t common = lag + four - 1;
        Four sums{};
        for (std::size_t j = 0; j < four; ++j) {
            const std::size_t laneLag = lag + four - 1 - j;
            double sum = 0.0;
            for (std::size_t n = laneLag; n < std::min(common, size); ++n)
                sum += static_cast<double>(x[n]) * x[n - laneLag];
            sums[j] = sum;
        }
        for (std::size_t n = common; n < size; ++n) {
            const double at = x[n];
            Four earlier;
            loadFour(x.data() + n - common, earlier);
            sums += at * earlier;
        }
        for (std::size_t j = 0; j < four; ++j)
            if (const std::size_t laneLag = lag + four - 1 - j; laneLag <= static_cast<std::size_t>(order))
                r[laneLag] = sums[j];
    }
}

namespace {

/// The prediction errors of `samples[from, from + out.size())`, each e = x[n] + a[1] x[n - 1] + ... + a[order]
/// x[n - order] summed in that order in double; four samples side by side, each in a lane of its own.
#if defined(__x86_64__) && !defined(BT6_SANITIZED)
__attribute__((target_clones("avx2", "default")))
#endif
void predictionErrors(std::span<const float> samples, std::size_t from, std::span<const double> a,
                      std::span<double> out) noexcept
{
    const float* x = samples.data() + from;
    const std::size_t count = out.size();
    std::size_t i = 0;
    for (; i + four <= count; i += four) {
        Four e, earlier;
        loadFour(x + i, e);
        for (std::size_t k = 1; k < a.size(); ++k) {
            loadFour(x + i - k, earlier);
            e += a[k] * earlier;
        }
        std::memcpy(out.data() + i, &e, sizeof e);
    }
    for (; i < count; ++i) {
        double e = x[i];
        for (std::size_t k = 1; k < a.size(); ++k)
            e += a[k] * x[i - k];
        out[i] = e;
    }
}

} // namespace

bool RingPredictor::fit(std::span<const float> span, int wantedOrder) noexcept
{
    order = 0;
    wantedOrder = std::clamp(wantedOrder, 1, maxOrder);
    if (span.size() > maxFitSamples)
        span = span.last(maxFitSamples);
    if (std::ssize(span) <= 2 * wantedOrder)
        return false;

    const auto x = std::span(windowed).first(span.size());
    applyHann(span, x);

    std::array<double, maxOrder + 1> r{};
    autocorrelation(x, wantedOrder, r);
    if (!(r[0] > 0.0))
        return false;
    r[0] *= 1.0 + noiseFloorShare;

    // Levinson-Durbin: the predictor of each order from the one below it.
    std::array<double, maxOrder + 1> a{};
    a[0] = 1.0;
    double error = r[0];
    for (int i = 1; i <= wantedOrder; ++i) {
        double acc = r[static_cast<std::size_t>(i)];
        for (int j = 1; j < i; ++j)
            acc += a[static_cast<std::size_t>(j)] * r[static_cast<std::size_t>(i - j)];
        const double reflection = -acc / error;
        for (int j = 1; j <= i / 2; ++j) {
            const auto lo = static_cast<std::size_t>(j), hi = static_cast<std::size_t>(i - j);
            const double aLo = a[lo], aHi = a[hi];
            a[lo] = aLo + reflection * aHi;
            a[hi] = aHi + reflection * aLo;
        }
        a[static_cast<std::size_t>(i)] = reflection;
        error *= 1.0 - reflection * reflection;
        if (!(error > 0.0))
            return false;
    }
    coefficient = a;
    order = wantedOrder;
    return true;
}

double RingPredictor::residualEnergy(std::span<const float> samples, std::size_t from, std::size_t count) const noexcept
{
    if (order == 0 || from < static_cast<std::size_t>(order) || from >= samples.size())
        return -1.0;
    const std::size_t end = std::min(samples.size(), from + count);
    std::array<double, 64> errors;
    double sum = 0.0;
    for (std::size_t n = from; n < end; n += errors.size()) {
        const auto chunk = std::span(errors).first(std::min(errors.size(), end - n));
        predictionErrors(samples, n, coefficients(), chunk);
        for (const double e : chunk)
            sum += e * e;
    }
    return end > from ? sum / static_cast<double>(end - from) : -1.0;
}

void RingPredictor::residual(std::span<const float> samples, std::size_t from, std::span<float> out) const noexcept
{
    if (order == 0 || from < static_cast<std::size_t>(order) || from >= samples.size())
        return;
    const std::size_t count = std::min(out.size(), samples.size() - from);
    std::array<double, 64> errors;
    for (std::size_t i = 0; i < count; i += errors.size()) {
        const auto chunk = std::span(errors).first(std::min(errors.size(), count - i));
        predictionErrors(samples, from + i, coefficients(), chunk);
        std::ranges::transform(chunk, out.begin() + static_cast<std::ptrdiff_t>(i),
                               [](double e) { return static_cast<float>(e); });
    }
}

} // namespace bt6::dsp
