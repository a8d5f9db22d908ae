#pragma once

#include "models/onset/OnsetNet.h"

namespace bt6::kitsense {

/// A matrix of an onset network with its bias. The network outlives it.
class OnsetDense {
public:
    OnsetDense(const OnsetNet& net, int weightsId, int biasId);
    OnsetDense(const OnsetNet& net, int weightsId) : OnsetDense(net, weightsId, weightsId + 1) {}

    /// Sums in double precision.
    void apply(const float* input, float* output) const noexcept;

private:
    const OnsetNet::TensorSlot* weights;
    const OnsetNet::TensorSlot* bias;
};

/// A 3 by 3 convolution over time and frequency that halves the bins, then a rectifier. It keeps the last three
/// input frames. Frames are ordered by channel, bin.
class OnsetConv {
public:
    OnsetConv(const OnsetNet& net, int layer, int inputBins);

    /// The next output frame; empty while the layer still waits for its look-ahead.
    std::span<const float> push(std::span<const float> frame) noexcept;

private:
    static constexpr int taps = 3;

    float* frameAt(std::int64_t index) noexcept { return &frameRing[index % taps * inChannels * 2 * rowStride]; }
    void storeByParity(const float* frame, float* rows) const noexcept;
    void convolveChannel(int channel) noexcept;

    const OnsetNet::TensorSlot* weights;
    const OnsetNet::TensorSlot* bias;
    int inChannels;
    int inBins;
    int outChannels;
    int outBins;
    int lookahead;
    int rowStride;

    /// Per channel a row of the even bins and a row of the odd ones, so that a stride of two reads like a stride of
    /// one. Zeros around them stand for the bins beyond either end.
    std::vector<float> frameRing;
    std::vector<float> output;
    std::int64_t framesPushed = 0;
};

} // namespace bt6::kitsense
