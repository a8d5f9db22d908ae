/*
 * Builds a hit's description from audio that is first resampled to one fixed rate. Two normalised
 * magnitude spectra taken from the onset fill the front of the result, followed by blocks from the
 * embedding network, each computed from a stretch that begins before the onset. The steps share
 * `audio`, so resampling has to come first. The first block decides whether the other four are
 * computed; if not, they stay zero.
 */
#include "map/spectra/HitSpectrumAnalyzer.h"

#include "dsp/math/HannWindow.h"
#include "dsp/math/Levels.h"

#include <utility>

namespace bt6::map {
namespace {

using namespace spectrumLayout;

constexpr unsigned wideOrder = 11, lowOrder = 13;
constexpr int wideLength = 1058, lowLength = 2822;
constexpr double silentEnergy = 1.0e-18;
constexpr float silentPeak = 1.0e-12f;

/// How many samples before the onset each block begins.
constexpr std::array<std::size_t, blockCount> blockLeads{1411, 1940, 2469, 2999, 3528};

/// From this probability of the last class on, the hit is also looked at from further back.
constexpr float lookBackProbability = 0.4f;

std::vector<float> makeWindow(int length, auto shape)
{
    std::vector<float> window;
    // The shape gets `length - 1` as its period, so the last sample falls exactly on the period's
    // end and the window is symmetric.
    for (int n = 0; n < length; ++n)
        window.push_back(static_cast<float>(shape(n, length - 1)));
    return window;
}

double rootSine(int index, int period) noexcept
{
    // The sine can come out a rounding error below zero near the ends, and its root would then be
    // NaN.
    return std::sqrt(std::max(0.0, std::sin(std::numbers::pi * index / period)));
}

void normalizeL2(std::span<float> values) noexcept
{
    const double energy = dsp::sumOfSquares(values);
    // Values 3 and 4 have energy 25 and become 0.6 and 0.8. With next to no energy the factor is
    // 0, which gives zeros instead of a division by zero.
    const double factor = energy > 1.0e-30 ? 1.0 / std::sqrt(energy) : 0.0;
    for (float& value : values)
        value = static_cast<float>(value * factor);
}

} // namespace

void HitSpectrumAnalyzer::Transform::magnitudes(std::span<const float> samples, std::span<float> out) noexcept
{
    // Stops at the end of the window even when `samples` is longer. The rest of `padded` is not
    // written here and has to keep the zeros it was made with.
    std::ranges::transform(window, samples, padded.begin(), std::multiplies());
    fft.forward(padded, bins);
    for (std::size_t k = 0; k < out.size(); ++k)
        out[k] = std::abs(bins[k]);
}

HitSpectrumAnalyzer::HitSpectrumAnalyzer(HitEmbeddingWeights weights)
    : wide{dsp::Fft(wideOrder), makeWindow(wideLength, rootSine)}, low{dsp::Fft(lowOrder),
                                                                       makeWindow(lowLength, dsp::hann)},
      net(std::move(weights))
{}

bool HitSpectrumAnalyzer::analyze(const HitSpectrumRequest& request, HitSpectrum& spectrum)
{
    spectrum = {};
    if (!resample(request) || !takeSpectra(spectrum) || !takeBlock(0, spectrum))
        return false;
    // Index 1211 + 103 - 1 = 1313 is the last class's probability in block 0. A network with zero
    // tables gives 1/7 there, below the threshold, so only block 0 is filled.
    if (spectrum[firstBlock + blockSize - 1] >= lookBackProbability)
        for (std::size_t index = 1; index < blockCount; ++index)
            if (!takeBlock(index, spectrum))
                return false;
    return true;
}

bool HitSpectrumAnalyzer::resample(const HitSpectrumRequest& request)
{
    const auto& key = request.key;
    // The rate is 0 while the resampler is being configured. If that throws, the next request
    // configures it again instead of using a filter left unfinished.
    if (std::exchange(rate, 0) != key.rate)
        resampler.configure(key.rate);
    rate = key.rate;
    // The onset is converted from its place on the timeline, not in the snippet, so the rounding
    // is the same however much audio precedes the hit.
    const auto onset = std::llround(static_cast<double>(key.windowStart) * SnippetResampler::outputRate / rate);
    return resampler.render(request.samples, key.windowStart - request.hitOffset, onset - std::int64_t{samplesBefore},
                            audio);
}

bool HitSpectrumAnalyzer::takeSpectra(HitSpectrum& spectrum) noexcept
{
    const auto fromOnset = std::span(audio).subspan(samplesBefore);
    if (dsp::sumOfSquares(fromOnset.first(wideLength)) <= silentEnergy)
        return false;

    const auto wideOut = std::span(spectrum).first(wideBins);
    wide.magnitudes(fromOnset, wideOut);
    normalizeL2(wideOut);

    const auto lowOut = std::span(spectrum).subspan(wideBins, lowBins);
    low.magnitudes(fromOnset, lowOut);
    // Taking roots before normalising narrows the range: magnitudes 4 and 1 weigh 2 to 1.
    for (float& magnitude : lowOut)
        magnitude = std::sqrt(magnitude);
    normalizeL2(lowOut);
    return true;
}

bool HitSpectrumAnalyzer::takeBlock(std::size_t index, HitSpectrum& spectrum) noexcept
{
    // No lead may exceed `samplesBefore`, or this unsigned subtraction would wrap. The longest,
    // 3528, equals it and begins at index 0.
    const auto samples = std::span(audio).subspan(samplesBefore - blockLeads[index], normalised.size());
    const float peak = dsp::peakAbs(samples);
    if (peak <= silentPeak || !std::isfinite(peak))
        return false;
    // Scaling to a peak of 1 keeps a hit's loudness out of its embedding.
    std::ranges::transform(samples, normalised.begin(), [peak](float sample) { return sample / peak; });
    mel.compute(normalised, tensor);
    net.evaluate(tensor, std::span(spectrum).subspan(firstBlock + index * blockSize).first<blockSize>());
    return true;
}

} // namespace bt6::map
