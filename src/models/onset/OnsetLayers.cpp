#include "models/onset/OnsetLayers.h"

#include "models/kernels/Lanes.h"

#include <algorithm>

namespace bt6::kitsense {

namespace {

constexpr int binsPerBlock = 2 * lanes::width;

double dotInDouble(const float* a, const float* b, int count) noexcept
{
    constexpr int partialCount = 16;
    double partials[partialCount] = {};
    int i = 0;
    for (; i + partialCount <= count; i += partialCount)
#pragma GCC unroll 16
        for (int lane = 0; lane < partialCount; ++lane)
            partials[lane] += double{a[i + lane]} * b[i + lane];

    double sum = 0.0;
    for (const double partial : partials)
        sum += partial;
    for (; i < count; ++i)
        sum += double{a[i]} * b[i];
    return sum;
}

} // namespace

OnsetDense::OnsetDense(const OnsetNet& net, int weightsId, int biasId)
    : weights(&net.tensor(weightsId)), bias(&net.tensor(biasId))
{}

void OnsetDense::apply(const float* input, float* output) const noexcept
{
    lanes::runWidest([=, this] {
        for (int row = 0; row < weights->shape[0]; ++row)
            output[row] =
                static_cast<float>(dotInDouble(weights->row(row), input, weights->shape[1])) + *bias->row(row);
    });
}

OnsetConv::OnsetConv(const OnsetNet& net, int layer, int inputBins)
    : weights(&net.tensor(onsetTensor::conv(layer))), bias(&net.tensor(onsetTensor::conv(layer) + 1)),
      inChannels(weights->shape[1]), inBins(inputBins), outChannels(weights->shape[0]),
      outBins(OnsetLayout::binsAfterConv(inBins)), lookahead(net.layout().convLookahead[layer]),
      rowStride(outBins + binsPerBlock), frameRing(taps * inChannels * 2 * rowStride), output(outChannels * outBins)
{}

std::span<const float> OnsetConv::push(std::span<const float> frame) noexcept
{
    storeByParity(frame.data(), frameAt(framesPushed));
    if (++framesPushed <= lookahead)
        return {};

    lanes::runWidest([this] {
        for (int channel = 0; channel < outChannels; ++channel)
            convolveChannel(channel);
    });
    return output;
}

void OnsetConv::storeByParity(const float* frame, float* rows) const noexcept
{
    for (int channel = 0; channel < inChannels; ++channel, rows += 2 * rowStride)
        for (int bin = 0; bin < inBins; ++bin)
            rows[bin % 2 == 0 ? bin / 2 : rowStride + 1 + bin / 2] = *frame++;
}

void OnsetConv::convolveChannel(int channel) noexcept
{
    const float* kernel = weights->row(channel);
    for (int firstBin = 0; firstBin < outBins; firstBin += binsPerBlock) {
        lanes::Floats low = lanes::splat(*bias->row(channel));
        lanes::Floats high = low;

        // The slot that the next frame will take holds the oldest one.
        for (int timeTap = 0; timeTap < taps; ++timeTap) {
            const float* even = frameAt(framesPushed + timeTap) + firstBin;
            const float* w = kernel + timeTap * taps;
            for (int input = 0; input < inChannels; ++input, even += 2 * rowStride, w += taps * taps) {
                const float* odd = even + rowStride;
                low += w[0] * lanes::load(odd) + w[1] * lanes::load(even) + w[2] * lanes::load(odd + 1);
                high += w[0] * lanes::load(odd + lanes::width) + w[1] * lanes::load(even + lanes::width) +
                        w[2] * lanes::load(odd + lanes::width + 1);
            }
        }

        float block[binsPerBlock];
        lanes::store(block, lanes::atLeast(low, 0.0f));
        lanes::store(block + lanes::width, lanes::atLeast(high, 0.0f));
        std::copy_n(block, std::min(binsPerBlock, outBins - firstBin), &output[channel * outBins + firstBin]);
    }
}

} // namespace bt6::kitsense
