/*
 * Estimates an onset in three ways, from the envelope of the whole signal, from spectral flux and
 * from the envelopes of three frequency bands, and averages them by confidence. All three go
 * through `envelopeOnset`, which reloads the shared contour each time. Band signals and the flux
 * curve share the `derived` buffer, so a span of either lasts only until the next `filtered` or
 * `fluxCurve`. `configure` must come first, as it sets the filters, the hop and the buffers.
 */
#include "dsp/detect/align/OnsetEstimator.h"

#include "dsp/math/Levels.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace bt6::detect {

namespace {

constexpr unsigned frameOrder = 11;
constexpr int frameLength = 1 << frameOrder;

/// Replaces every inner value by the mean of itself and its neighbours.
void smooth(std::span<float> curve) noexcept
{
    // Holds the neighbour's value from before smoothing, so results don't feed into each other: 0,
    // 3, 0, 3 becomes 0, 1, 2, 3.
    float before = curve.front();
    for (std::size_t i = 1; i + 1 < curve.size(); ++i)
        before = std::exchange(curve[i], (before + curve[i] + curve[i + 1]) / 3.0f);
}

int firstLocalPeak(std::span<const float> curve, int top, float threshold) noexcept
{
    for (int i = 1; i < top; ++i)
        if (curve[i] > std::max({threshold, curve[i - 1], curve[i + 1]}))
            return i;
    return top;
}

} // namespace

void OnsetEstimator::configure(int sampleRate)
{
    constexpr double lowSplitHz = 200.0;
    constexpr double highSplitHz = 2000.0;
    constexpr double butterworthQ = 1.0 / 1.414214;
    constexpr float highBandWeight = 1.5f;

    // Each band runs every section twice, which doubles the steepness of its edges to fourth
    // order.
    const auto belowLow = dsp::lowPassCoeffs(sampleRate, lowSplitHz, butterworthQ);
    const auto aboveLow = dsp::highPassCoeffs(sampleRate, lowSplitHz, butterworthQ);
    const auto belowHigh = dsp::lowPassCoeffs(sampleRate, highSplitHz, butterworthQ);
    const auto aboveHigh = dsp::highPassCoeffs(sampleRate, highSplitHz, butterworthQ);
    bands = {Band{{belowLow, belowLow}}, Band{{aboveLow, aboveLow, belowHigh, belowHigh}},
             Band{{aboveHigh, aboveHigh}, highBandWeight}};

    // Keeps the hop near 10.7 ms as the rate doubles: 512 at 48000, 1024 at 96000 and 2048 at
    // 192000.
    hop = sampleRate <= 48000 ? 512 : sampleRate <= 96000 ? 1024 : 2048;
    contour.prepare(lengthLimit);
    spectrum.prepare(frameOrder, frameLength - 1);
    derived.assign(lengthLimit, 0.0f);
    // Half is enough, since `median` is asked for at most half of the points before an index.
    sorted.assign(lengthLimit / 2, 0.0f);
}

OnsetEstimator::Estimate OnsetEstimator::envelopeOnset(std::span<const float> samples) noexcept
{
    constexpr float steepening = 1.5f;

    contour.load(samples);
    const int top = contour.rate(OnsetContour::After::LevelTwice);
    // The threshold looks only at the curve before the peak, as the rest is 0 and would say
    // nothing of the background.
    const int shoulder = contour.firstShoulder(top, adaptiveThreshold(contour.curve(), contour.peakIndex(), top));
    const int onset = contour.startOfSteepening(shoulder, steepening, true);
    return {onset, confidenceAt(contour.curve(), onset, 1.0f)};
}

OnsetEstimator::Estimate OnsetEstimator::bandOnsets(std::span<const float> samples) noexcept
{
    constexpr float unweightedConfidence = 0.3f;

    std::array<Estimate, 3> estimates;
    std::array<double, 3> energies;
    for (std::size_t i = 0; i < bands.size(); ++i) {
        const auto band = filtered(samples, bands[i]);
        estimates[i] = envelopeOnset(band);
        // Taken in the same pass, because the next band overwrites this one.
        energies[i] = dsp::sumOfSquares(band);
    }

    const double totalEnergy = energies[0] + energies[1] + energies[2];
    double weightSum = 0.0;
    double onsetSum = 0.0;
    float confidenceSum = 0.0f;
    for (std::size_t i = 0; i < bands.size(); ++i) {
        const double share = totalEnergy > 0.0 ? energies[i] / totalEnergy : 1.0 / 3.0;
        // A band without energy still keeps half its weight. A share of 0.8, a confidence of 0.5
        // and a band weight of 1.5 give 0.9 * 0.5 * 1.5 = 0.675.
        const double weight = (0.5 * share + 0.5) * estimates[i].confidence * bands[i].weight;
        weightSum += weight;
        onsetSum += weight * estimates[i].onset;
        confidenceSum += estimates[i].confidence;
    }
    // With no usable weight the highest band's onset stands alone, at a low fixed confidence.
    if (!(weightSum > 0.0))
        return {estimates.back().onset, unweightedConfidence};
    return {static_cast<int>(onsetSum / weightSum), confidenceSum / 3.0f};
}

OnsetEstimator::Estimate OnsetEstimator::fluxOnset(std::span<const float> samples) noexcept
{
    const auto length = static_cast<int>(samples.size());
    // Flux needs at least two frames, 2560 samples at a hop of 512. This also keeps the unsigned
    // subtraction in `fluxCurve` from wrapping.
    if (length < hop + frameLength)
        return {};

    const auto flux = fluxCurve(samples);
    // The top is taken before smoothing, which works in place and could move it.
    const int top = dsp::peakIndex(flux);
    smooth(flux);
    const int frame = firstLocalPeak(flux, top, adaptiveThreshold(flux, static_cast<int>(flux.size()), top));

    // A frame stands for its middle. Frame 5 at a hop of 512 gives 5 * 512 + 1024 = 3584.
    Estimate estimate{frame * hop + frameLength / 2, confidenceAt(flux, frame, 0.5f)};
    // Refines the position within one hop either way: a local onset of 600 in the window from 3072
    // moves 3584 to 3672. Too near an end for a full window, the coarse position stays. The
    // confidence remains that of the flux.
    if (estimate.onset > hop && estimate.onset < length - hop)
        estimate.onset += envelopeOnset(samples.subspan(estimate.onset - hop, 2 * hop)).onset - hop;
    return estimate;
}

int OnsetEstimator::combinedOnset(std::span<const float> samples) noexcept
{
    const Estimate envelope = envelopeOnset(samples);
    double weightSum = 0.0;
    double onsetSum = 0.0;
    // Onsets 1000, 1100 and 1000 with confidences 1, 0.5 and 0.5 give 2050 / 2 = 1025.
    for (const Estimate& estimate : {envelope, fluxOnset(samples), bandOnsets(samples)}) {
        weightSum += estimate.confidence;
        onsetSum += static_cast<double>(estimate.confidence) * estimate.onset;
    }
    return weightSum > 0.0 ? static_cast<int>(onsetSum / weightSum) : envelope.onset;
}

std::span<const float> OnsetEstimator::filtered(std::span<const float> samples, const Band& band) noexcept
{
    const auto signal = std::span(derived).first(std::min(samples.size(), derived.size()));
    std::copy_n(samples.begin(), signal.size(), signal.begin());
    for (const dsp::BiquadCoeffs& coeffs : band.sections) {
        // A new section for each pass starts from silence, so nothing carries over from another
        // band or call.
        dsp::Tdf2Biquad section{coeffs};
        for (float& sample : signal)
            sample = section.tick(sample);
    }
    return signal;
}

std::span<float> OnsetEstimator::fluxCurve(std::span<const float> samples) noexcept
{
    const auto curve = std::span(derived).first(std::min((samples.size() - frameLength) / hop + 1, derived.size()));
    // Clears what earlier signals left; the frames must then be pushed in order, since flux is the
    // change from one to the next.
    spectrum.reset();
    for (std::size_t frame = 0; frame < curve.size(); ++frame)
        curve[frame] = spectrum.push(samples.subspan(frame * hop, frameLength)).flux;
    return curve;
}

/// The upper median of the first `count` values; 0 for none.
float OnsetEstimator::median(std::span<const float> curve, int count) noexcept
{
    const auto values = std::span(sorted).first(std::min<std::size_t>(count, curve.size()));
    if (values.empty())
        return 0.0f;
    // Works on a copy, because the partial sort would reorder the curve.
    std::copy_n(curve.begin(), values.size(), values.begin());
    const auto middle = values.begin() + std::ssize(values) / 2;
    std::ranges::nth_element(values, middle);
    return *middle;
}

/// The geometric mean of the curve's early background and its maximum, kept within 30..90 % of that maximum.
float OnsetEstimator::adaptiveThreshold(std::span<const float> curve, int length, int top) noexcept
{
    constexpr float leastBackground = 1e-10f;
    constexpr float ratioWithoutBackground = 100.0f;

    // The background is the first quarter of the way to the top, but at least two values where the
    // curve has them.
    const float background = median(curve, std::max(2, std::min(length, top) / 4));
    float highest = 0.0f;
    for (const float value : curve.first(length))
        highest = std::max(highest, value);
    const float ratio = background > leastBackground ? highest / background : ratioWithoutBackground;
    // A maximum of 1 over a background of 0.25 gives 0.5. Over 0.01 it would give 0.1, which is
    // raised to 0.3.
    return std::min(0.9f * highest, std::max(0.3f * highest, std::sqrt(ratio) * background));
}

/// Full where the curve stands ten times above its background.
float OnsetEstimator::confidenceAt(std::span<const float> curve, int index, float withoutBackground) noexcept
{
    constexpr float leastBackground = 1e-4f;
    constexpr float convincingRatio = 10.0f;

    const float background = median(curve, index / 2);
    // A value of 0.05 over a background of 0.01 gives 0.5. Without a background the curve is not
    // read, so index 0 of an empty curve is allowed.
    return background > leastBackground ? std::min(1.0f, curve[index] / background / convincingRatio)
                                        : withoutBackground;
}

} // namespace bt6::detect
