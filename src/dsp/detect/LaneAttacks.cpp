/*
 * Keeps the first milliseconds of strokes that came out of quiet as unit-energy templates, and
 * moves later strokes that did not to the lag where they match a template best. The test for quiet
 * splits the work: `learn` takes a stroke only where it passes, and `align` moves one only where
 * it fails. `align` copies the samples that all lags read into `window`, takes each lag's energy
 * once, then correlates every template against it. `prepare` must run first, since it sizes the
 * buffers so that the audio calls need not allocate.
 */
#include "dsp/detect/LaneAttacks.h"

#include "dsp/math/Levels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace bt6::dsp {

namespace {

int samplesOf(double ms, float rate)
{
    return static_cast<int>(std::lround(ms * static_cast<double>(rate) / 1000.0));
}

/// The lags whose sums are taken side by side, two or four to a register. Every lag's sum still adds its terms one at a
/// time and in order, each product rounded before it is added (no fused multiply-add), so it comes out as a lone sum
/// over that lag would, while one pass over an attack serves them all.
constexpr std::size_t lagsAbreast = 8;
using Two = double __attribute__((vector_size(2 * sizeof(double))));
using Four = double __attribute__((vector_size(4 * sizeof(double))));

// Rounds up to whole groups of lags: 89 lags become 96.
std::size_t abreastCount(int lags)
{
    return (static_cast<std::size_t>(lags) + lagsAbreast - 1) / lagsAbreast * lagsAbreast;
}

/// For each lag below `sums.size()`, a multiple of `lagsAbreast`: the sum over i below `length` of
/// `window[lag + i] * shape[i]`, or of `window[lag + i]` squared where there is no shape.
template <typename Vector, bool squared>
[[gnu::always_inline]] inline void slideIn(const double* window, const float* shape, int length,
                                           std::span<double> sums) noexcept
{
    constexpr std::size_t width = sizeof(Vector) / sizeof(double);
    constexpr std::size_t vectors = lagsAbreast / width;
    for (std::size_t lag = 0; lag < sums.size(); lag += lagsAbreast) {
        std::array<Vector, vectors> sum{};
        for (int i = 0; i < length; ++i) {
            // Each element of a register is a different lag at the same `i`, so neighbouring
            // samples load together and one weight serves them all. The address moves by one
            // sample per step and is seldom aligned to the register, hence the `memcpy`.
            const double* const from = window + lag + static_cast<std::size_t>(i);
            Vector weight{};
            if constexpr (!squared)
                for (std::size_t k = 0; k < width; ++k)
                    weight[k] = shape[i];
#pragma GCC unroll 4
            for (std::size_t k = 0; k < vectors; ++k) {
                Vector at;
                std::memcpy(&at, from + k * width, sizeof at);
                sum[k] += at * (squared ? at : weight);
            }
        }
        std::memcpy(sums.data() + lag, sum.data(), sizeof sum);
    }
}

void slideNarrow(const double* window, const float* shape, int length, std::span<double> sums) noexcept
{
    if (shape == nullptr)
        slideIn<Two, true>(window, shape, length, sums);
    else
        slideIn<Two, false>(window, shape, length, sums);
}

#if defined(__x86_64__) && !defined(BT6_SANITIZED)
// May run only where `wide` is set, as other processors lack these instructions.
__attribute__((target("avx2"))) void slideWide(const double* window, const float* shape, int length,
                                               std::span<double> sums) noexcept
{
    if (shape == nullptr)
        slideIn<Four, true>(window, shape, length, sums);
    else
        slideIn<Four, false>(window, shape, length, sums);
}
#else
constexpr auto slideWide = slideNarrow;
#endif

} // namespace

void LaneAttacks::prepare(float rate)
{
    lead = samplesOf(leadMs, rate);
    length = lead + samplesOf(bodyMs, rate);
    reach = samplesOf(reachMs, rate);
    quietFrom = samplesOf(quietFromMs, rate);
    quietTo = samplesOf(quietToMs, rate);
    attacks.assign(kept * static_cast<std::size_t>(length), 0.0f);
    // The lags on both sides of the onset and the onset itself. At 44.1 kHz `reach` is 44, which
    // gives 89 lags, padded to 96.
    const std::size_t lags = abreastCount(2 * reach + 1);
    window.assign(lags + static_cast<std::size_t>(length), 0.0);
    norms.assign(lags, 0.0);
    products.assign(lags, 0.0);
#if defined(__x86_64__) && !defined(BT6_SANITIZED)
    wide = __builtin_cpu_supports("avx2");
#endif
    reset();
}

void LaneAttacks::reset() noexcept
{
    count = 0;
    next = 0;
}

void LaneAttacks::learn(std::span<const float> samples, int onset) noexcept
{
    // Passing the test also proves that the whole attack lies within `samples` and that its peak
    // is above zero, so neither the subspan nor the division by the energy's root can fail.
    if (attacks.empty() || !outOfQuiet(samples, onset))
        return;
    const int start = onset - lead;
    const auto attack = samples.subspan(static_cast<std::size_t>(start), static_cast<std::size_t>(length));
    double energy = 0.0;
    for (const float sample : attack)
        energy += static_cast<double>(sample) * sample;
    const auto scale = static_cast<float>(1.0 / std::sqrt(energy));
    std::ranges::transform(attack, attacks.begin() + static_cast<std::ptrdiff_t>(next * length),
                           [&](float sample) { return sample * scale; });
    // Once all places are taken, the oldest attack is overwritten.
    next = (next + 1) % kept;
    count = std::min(count + 1, kept);
}

int LaneAttacks::align(std::span<const float> samples, int onset, int earliest) noexcept
{
    // These bounds keep every lag's whole attack, its lead included, at or after `earliest` and
    // inside `samples`.
    const int first = std::max(onset - reach, std::max(earliest, 0) + lead);
    const int last = std::min<int>(onset + reach, static_cast<int>(std::ssize(samples)) - length + lead);
    // Past this check the onset is itself one of the lags, so `atOnset` gets set below, and there
    // are at most `2 * reach + 1` lags, which the buffers hold.
    if (count == 0 || onset < first || onset > last || outOfQuiet(samples, onset))
        return onset;

    // What every lag's attack reads, from the first lag's start; the sums of the lags past the last are not read.
    const int lags = last - first + 1;
    const auto read =
        samples.subspan(static_cast<std::size_t>(first - lead), static_cast<std::size_t>(lags - 1 + length));
    // The zeros give the padding lags defined values in place of an earlier call's samples.
    std::ranges::fill(std::ranges::copy(read, window.begin()).out, window.end(), 0.0);
    const std::size_t summed = abreastCount(lags);
    const auto slide = wide ? slideWide : slideNarrow;
    slide(window.data(), nullptr, length, std::span(norms).first(summed));
    for (int lag = 0; lag < lags; ++lag)
        norms[static_cast<std::size_t>(lag)] = std::sqrt(norms[static_cast<std::size_t>(lag)]);

    double best = -1.0;
    double atOnset = -1.0;
    int placed = onset;
    for (std::size_t i = 0; i < count; ++i) {
        slide(window.data(), attacks.data() + i * static_cast<std::size_t>(length), length,
              std::span(products).first(summed));
        for (int lag = 0; lag < lags; ++lag) {
            const double norm = norms[static_cast<std::size_t>(lag)];
            // The kept attack has unit energy, so dividing by the window's norm alone gives the
            // normalized correlation. A silent window counts as no match.
            const double correlation = norm > 0.0 ? products[static_cast<std::size_t>(lag)] / norm : 0.0;
            if (first + lag == onset)
                atOnset = std::max(atOnset, correlation);
            // On a tie the earlier lag of the first attack compared stays.
            if (correlation > best) {
                best = correlation;
                placed = first + lag;
            }
        }
    }
    // With a best of 0.97, a stroke that reaches 0.94 at its onset moves, while one that reaches
    // 0.96 there stays.
    return best >= closeMatch && best - atOnset >= clearGain ? placed : onset;
}

bool LaneAttacks::outOfQuiet(std::span<const float> samples, int onset) const noexcept
{
    // A stroke with too little before or after it to judge does not count as out of quiet, so it
    // is never learned.
    if (onset - quietFrom < 0 || onset - lead + length > std::ssize(samples))
        return false;
    const float peak = peakAbsIn(samples, onset, onset - lead + length);
    // The last half millisecond before the onset is left out, so the start of the rise is not
    // taken for earlier sound. For a peak of 0.8, what came before must stay under 0.04.
    return peak > 0.0f && peakAbsIn(samples, onset - quietFrom, onset - quietTo) < quietShare * peak;
}

} // namespace bt6::dsp
