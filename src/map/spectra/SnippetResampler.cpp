/*
 * Resamples by the ratio up / down with a Kaiser-windowed sinc, whose taps configure lays out on a
 * grid fine enough to hold both rates. render places each output sample on that grid in whole
 * numbers, so no rounding error builds up along the track. Until configure has run there are no
 * taps and render refuses.
 */
#include "map/spectra/SnippetResampler.h"

#include "dsp/math/Rounding.h"
#include "dsp/resample/WindowedSinc.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace bt6::map {
namespace {

constexpr std::int64_t zeroCrossings = 10;
constexpr double kaiserBeta = 5.0;

} // namespace

void SnippetResampler::configure(int sourceRate)
{
    const int divisor = std::gcd(sourceRate, outputRate);
    up = outputRate / divisor;
    down = sourceRate / divisor;
    const auto period = std::max(up, down);
    // From 48000 Hz, up is 147, down 160 and half 1600, which makes 3201 taps. The larger factor
    // sets the period, so the cutoff follows the lower rate. Equal rates leave a single tap of 1,
    // a plain copy.
    half = up == down ? 0 : zeroCrossings * period;

    // The window's own scale cancels out when the taps are brought to unity gain.
    std::vector<double> shape;
    for (auto i = -half; i <= half; ++i) {
        const double edge = static_cast<double>(i) / static_cast<double>(zeroCrossings * period);
        shape.push_back(dsp::sinc(static_cast<double>(i) / static_cast<double>(period)) *
                        dsp::besselI0(kaiserBeta * std::sqrt(std::max(0.0, 1.0 - edge * edge))));
    }
    const double sum = std::accumulate(shape.begin(), shape.end(), 0.0);
    taps.resize(shape.size());
    // Each output sample meets only every up-th tap, so the taps must sum to up for unity gain.
    std::ranges::transform(shape, taps.begin(),
                           [&](double tap) { return static_cast<float>(tap / sum * static_cast<double>(up)); });
}

bool SnippetResampler::render(std::span<const float> snippet, std::int64_t inputOrigin, std::int64_t outputOrigin,
                              std::span<float> output) const noexcept
{
    if (taps.empty() || !std::ranges::all_of(snippet, [](float sample) { return std::isfinite(sample); }))
        return false;

    auto centre = outputOrigin * down - inputOrigin * up;
    for (float& sample : output) {
        // Rounds (centre - half) / up upwards, so tap indices stay within 0 to 2 * half. At 48000
        // Hz, centre 1600 reads inputs 0 to 21. When a later sample lacks input, the earlier ones
        // have already been written.
        const auto first = -dsp::floorDivide(half - centre, up);
        const auto last = dsp::floorDivide(centre + half, up);
        if (first < 0 || last >= std::ssize(snippet))
            return false;
        sample = 0.0f;
        for (auto k = first; k <= last; ++k)
            sample = std::fma(snippet[k], taps[half + centre - k * up], sample);
        centre += down;
    }
    return true;
}

} // namespace bt6::map
