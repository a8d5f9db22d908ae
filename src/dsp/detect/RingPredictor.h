#pragma once

#include <array>
#include <cstddef>
#include <span>

namespace bt6::dsp {

/// A short linear predictor of a drum's ring: each sample told from the `order` samples before it.
///
/// A ring of tone is foretold by its own past almost to the sample, whereas a new stroke (a stick's excitation, a new
/// pitch or phase) is not: the prediction error steps up at a stroke far more than the energy does. `fit` learns the
/// predictor from a span of the ring (the autocorrelation method over a Hann-windowed copy, solved by Levinson-Durbin
/// in double); `residualEnergy` then measures how far any later span departs from it.
///
/// One thread at a time; nothing allocates.
class RingPredictor {
public:
    static constexpr int maxOrder = 32;
    /// The longest span that `fit` reads; a longer one is fitted over its last `maxFitSamples`.
    static constexpr int maxFitSamples = 4096;

    /// Learns the predictor from `span`. Returns false, and predicts nothing, when the span is silent or not longer
    /// than twice the order.
    bool fit(std::span<const float> span, int order) noexcept;

    bool fitted() const noexcept { return order > 0; }
    int orderFitted() const noexcept { return order; }
    /// a[1..order] of e[n] = x[n] + sum a[k] x[n - k]; a[0] is 1.
    std::span<const double> coefficients() const noexcept
    {
        return std::span(coefficient).first(static_cast<std::size_t>(order) + 1);
    }

    /// The mean squared prediction error of `samples[from, from + count)`, the samples before `from` serving as the
    /// past (at least `orderFitted()` of them). The span is clipped to `samples`; -1 when nothing is fitted or left.
    double residualEnergy(std::span<const float> samples, std::size_t from, std::size_t count) const noexcept;

    /// The prediction error of each sample from `from` on, into `out` (as many as fit both).
    void residual(std::span<const float> samples, std::size_t from, std::span<float> out) const noexcept;

    /// r[lag] = the sum over n from `lag` on of x[n] x[n - lag] for every lag up to `order` (at most `maxOrder`), each
    /// in double with its products taken one by one in the order of n. The rest of `r` is left as it is.
    static void autocorrelation(std::span<const float> x, int order, std::span<double, maxOrder + 1> r) noexcept;

private:
    std::array<double, maxOrder + 1> coefficient{};
    std::array<float, maxFitSamples> windowed{};
    int order = 0;
};

} // namespace bt6::dsp
