/*
 * Cuts windowed blocks from an input ring, transforms them, and overlap-adds the inverse
 * transforms into an output ring. Beside the output runs `windowProducts`, the sum of squared
 * windows at each place, scaled by the transform's gain; reading divides by it and then clears the
 * place for later blocks. Both channels share the positions and the products. `configure` must be
 * followed by `reset`, which sets the positions and starts the products off.
 */
#include "dsp/stretch/Stft.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

namespace bt6::dsp {
namespace {

/// Keeps the normalisation from dividing by zero.
constexpr float smallestProduct = 1.0e-30f;

/// Calls `visit(i, ringIndex)` for `count` places of a ring from `start` on, in two loops that vectorise.
template <class Visit>
void alongRing(std::size_t ringSize, std::size_t start, std::size_t count, Visit visit) noexcept
{
    // Allows for one wrap, so `start` must lie inside the ring and `count` must not exceed its
    // size. In a ring of 8, five places from 6 are 6, 7, 0, 1 and 2.
    const std::size_t beforeWrap = std::min(count, ringSize - start);
    for (std::size_t i = 0; i < beforeWrap; ++i)
        visit(i, start + i);
    for (std::size_t i = beforeWrap; i < count; ++i)
        visit(i, i - beforeWrap);
}

/// The Bessel function I0, summed only as far as a window needs.
double roughBesselI0(double z) noexcept
{
    double sum = 0.0;
    // The terms may grow at first, but once they shrink they go on shrinking, so the first small
    // one ends the sum.
    for (double term = 1.0, k = 1.0; term > 1.0e-4; ++k) {
        sum += term;
        term *= z * z / (4.0 * k * k);
    }
    return sum;
}

/// The Kaiser parameter that suits blocks which overlap this many times.
double kaiserBeta(double overlap) noexcept
{
    const double widened = overlap + 8.0 / ((overlap + 3.0) * (overlap + 3.0)) + 0.25 * std::max(3.0 - overlap, 0.0);
    // The lower limit of 2 keeps the root real. Blocks that do not overlap reach exactly 2 and get
    // a beta of 0, a flat window; an overlap of 4 gives about 5.74.
    const double bandwidth = std::max(widened, 2.0);
    return std::numbers::pi * std::sqrt(bandwidth * bandwidth / 4.0 - 1.0);
}

} // namespace

void Stft::configure(std::size_t blockSamples, std::size_t intervalSamples, std::size_t extraHistory)
{
    hop = intervalSamples;
    // A multiple of 4 gives `ShiftedRealFft` the even half size that its pairing of bands needs. A
    // block of 1000 samples is padded to 1024.
    time.resize(4 * fastFftSize((blockSamples + 3) / 4));
    fft.resize(time.size());
    block.resize(blockSamples);
    windowProducts.resize(blockSamples);
    for (std::size_t channel = 0; channel < channelCount; ++channel) {
        input[channel].resize(blockSamples + extraHistory);
        output[channel].resize(blockSamples);
    }
    designWindow(blockSamples);
}

void Stft::designWindow(std::size_t blockSamples)
{
    const auto length = static_cast<double>(blockSamples);
    const double beta = kaiserBeta(length / static_cast<double>(hop));
    const double centreValue = roughBesselI0(beta);
    window.resize(blockSamples);
    for (std::size_t i = 0; i < blockSamples; ++i) {
        // Stays within -1 and 1, so the root below is real. It is 0 at the middle sample, for odd
        // and even lengths alike.
        const double x = static_cast<double>(2 * i + blockSamples % 2) / length - 1.0;
        window[i] = static_cast<float>(roughBesselI0(beta * std::sqrt(1.0 - x * x)) / centreValue);
    }

    // Perfect reconstruction: the squares of the values that overlap add up to 1.
    for (std::size_t first = 0; first < hop; ++first) {
        // The window is applied both before the forward and after the inverse transform, so its
        // squares are what must add up. Samples one interval apart meet at the same output place.
        double squares = 0.0;
        for (std::size_t i = first; i < blockSamples; i += hop)
            squares += static_cast<double>(window[i]) * window[i];
        for (std::size_t i = first; i < blockSamples; i += hop)
            window[i] = static_cast<float>(window[i] / std::sqrt(squares));
    }

    // Scaling can move the maximum away from the middle, so it is searched for. The middle stays
    // when it ties.
    windowPeak = blockSamples / 2;
    for (std::size_t i = 0; i < blockSamples; ++i)
        if (window[i] > window[windowPeak])
            windowPeak = i;
}

void Stft::reset(float productWeight) noexcept
{
    for (std::size_t channel = 0; channel < channelCount; ++channel) {
        std::ranges::fill(input[channel], 0.0f);
        std::ranges::fill(output[channel], 0.0f);
    }
    inputPos = outputPos = 0;

    // The sum that a long run of blocks would have left.
    std::ranges::fill(windowProducts, 0.0f);
    addWindowProducts();
    // Runs downwards so that the sums chain: each place gathers its own square and those at later
    // multiples of the interval. For a block of 4 and an interval of 2, place 0 holds the squares
    // of 0 and 2, and place 2 that of 2 alone.
    for (std::size_t i = blockSamples(); i-- > hop;)
        windowProducts[i - hop] += windowProducts[i];
    for (float& product : windowProducts)
        product = product * productWeight + smallestProduct;
    // Moves on by one interval, to where the next block is due. Its window then completes the sums
    // left by the pretended ones.
    retireOutput(std::min(hop, blockSamples()));
}

void Stft::writeInput(std::span<const float> left, std::span<const float> right) noexcept
{
    alongRing(input[0].size(), inputPos, left.size(), [&](std::size_t i, std::size_t at) {
        input[0][at] = left[i];
        input[1][at] = right[i];
    });
    inputPos = (inputPos + left.size()) % input[0].size();
}

void Stft::analyse(std::size_t channel, std::size_t samplesInPast, std::span<Complex> spectrum) noexcept
{
    const std::vector<float>& ring = input[channel];
    // Two ring lengths are added so that the unsigned difference stays positive. With a ring of
    // 10, a position of 3, a block of 6 and 2 samples in the past, the block starts at 5 and ends
    // at 0.
    const std::size_t start = (inputPos + 2 * ring.size() - blockSamples() - samplesInPast) % ring.size();
    alongRing(ring.size(), start, blockSamples(),
              [&](std::size_t i, std::size_t at) { block[i] = ring[at] * window[i]; });

    // The window's peak becomes time 0. What lies before it wraps around negated: the transform is anti-periodic.
    const auto peak = block.begin() + static_cast<std::ptrdiff_t>(windowPeak);
    const auto wrapped = time.end() - static_cast<std::ptrdiff_t>(windowPeak);
    // A block of 6 with its peak at 3 fills a transform of 8 as b3, b4, b5, 0, 0, -b0, -b1, -b2.
    // The zeros must be written afresh, since `time` also receives the inverse transforms.
    std::fill(std::copy(peak, block.end(), time.begin()), wrapped, 0.0f);
    std::transform(block.begin(), peak, wrapped, std::negate{});
    fft.forward(time, spectrum);
}

void Stft::synthesise(std::span<const Complex> left, std::span<const Complex> right) noexcept
{
    // Once for both channels, as they share the products.
    addWindowProducts();
    for (std::size_t channel = 0; channel < channelCount; ++channel) {
        fft.inverse(channel == 0 ? left : right, time);
        const auto wrapped = time.end() - static_cast<std::ptrdiff_t>(windowPeak);
        // Undoes the layout of `analyse`: the negated tail becomes the start of the block, the
        // front follows it, and what falls in the padding is dropped.
        std::copy_n(time.begin(), analysisLatency(), std::transform(wrapped, time.end(), block.begin(), std::negate{}));
        alongRing(blockSamples(), outputPos, blockSamples(),
                  [&](std::size_t i, std::size_t at) { output[channel][at] += window[i] * block[i]; });
    }
}

void Stft::addWindowProducts() noexcept
{
    // A forward and an inverse transform together multiply by this, so dividing by the products
    // removes the gain as well.
    const auto transformGain = static_cast<float>(fftSamples());
    alongRing(blockSamples(), outputPos, blockSamples(),
              [&](std::size_t i, std::size_t at) { windowProducts[at] += window[i] * window[i] * transformGain; });
}

void Stft::readOutput(float* left, float* right, std::size_t count) noexcept
{
    alongRing(blockSamples(), outputPos, count, [&](std::size_t i, std::size_t at) {
        // Where no block has contributed, this is 0 divided by `smallestProduct`, which gives
        // silence and not NaN.
        left[i] = output[0][at] / windowProducts[at];
        right[i] = output[1][at] / windowProducts[at];
    });
    retireOutput(count);
}

void Stft::retireOutput(std::size_t count) noexcept
{
    // The freed places become the far end of the ring, where later blocks add to them, so they
    // must start out empty.
    alongRing(blockSamples(), outputPos, count, [&](std::size_t, std::size_t at) {
        output[0][at] = output[1][at] = 0.0f;
        windowProducts[at] = smallestProduct;
    });
    outputPos = (outputPos + count) % blockSamples();
}

void Stft::addOutput(std::size_t channel, std::span<const float> samples) noexcept
{
    // Scaling by the products cancels the division in `readOutput`. A block added before the read
    // raises the divisor, so the samples fade as new blocks take over.
    alongRing(blockSamples(), outputPos, std::min(samples.size(), blockSamples()),
              [&](std::size_t i, std::size_t at) { output[channel][at] += samples[i] * windowProducts[at]; });
}

} // namespace bt6::dsp
