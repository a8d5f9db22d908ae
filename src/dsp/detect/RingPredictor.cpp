#include "dsp/detect/RingPredictor.h"

#include <algorithm>
#include <cmath>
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
    for (int lag = 0; lag <= wantedOrder; ++lag) {
        double sum = 0.0;
        for (std::size_t n = static_cast<std::size_t>(lag); n < x.size(); ++n)
            sum += static_cast<double>(x[n]) * x[n - static_cast<std::size_t>(lag)];
        r[static_cast<std::size_t>(lag)] = sum;
    }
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

double RingPredictor::errorAt(std::span<const float> samples, std::size_t index) const noexcept
{
    double e = samples[index];
    for (int k = 1; k <= order; ++k)
        e += coefficient[static_cast<std::size_t>(k)] * samples[index - static_cast<std::size_t>(k)];
    return e;
}

double RingPredictor::residualEnergy(std::span<const float> samples, std::size_t from, std::size_t count) const noexcept
{
    if (order == 0 || from < static_cast<std::size_t>(order) || from >= samples.size())
        return -1.0;
    const std::size_t end = std::min(samples.size(), from + count);
    double sum = 0.0;
    for (std::size_t n = from; n < end; ++n) {
        const double e = errorAt(samples, n);
        sum += e * e;
    }
    return end > from ? sum / static_cast<double>(end - from) : -1.0;
}

void RingPredictor::residual(std::span<const float> samples, std::size_t from, std::span<float> out) const noexcept
{
    if (order == 0 || from < static_cast<std::size_t>(order) || from >= samples.size())
        return;
    const std::size_t count = std::min(out.size(), samples.size() - from);
    for (std::size_t i = 0; i < count; ++i)
        out[i] = static_cast<float>(errorAt(samples, from + i));
}

} // namespace bt6::dsp
