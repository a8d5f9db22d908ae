#pragma once

#include "models/WipedVector.h"

#include <array>

namespace bt6::kitsense {

/// The frame network tells five classes apart: ride and crash are both cymbals.
inline constexpr int classCount = 5;

/// The frame network's probabilities, in the order cymbals, hi-hat, kick, snare, toms.
using ClassValues = std::array<float, classCount>;

/// y = x W + b, with one row of W per input.
struct FrameMatrix {
    int inputs = 0;
    int outputs = 0;
    WipedVector<float> weights;
    WipedVector<float> bias;
    WipedVector<int> permutation; ///< The column where each output is stored; empty when all are in place.
};

/// A 3 by 3 convolution over time and bands. Its matrix has a row per time tap, input channel and band tap.
struct FrameConvLayer {
    int inChannels = 0;
    int outChannels = 0;
    int inLength = 0;
    int outLength = 0;
    int stride = 1;
    int frameAdd = 0; ///< Frames by which its output lags.
    FrameMatrix matrix;
};

/// A small network that judges one mono signal every 10 ms: band energies, convolutions, a dense layer, a recurrent
/// layer and an output layer.
struct FrameNetwork {
    int frameSpan = 0; ///< The whole lag in frames: `frameBase` and every layer's own.
    int frameBase = 0;
    int denseWidth = 0;
    int gruWidth = 0;
    int outputCount = 0;
    int bandCount = 0;
    int fftSize = 0;
    int hopSize = 0;
    std::array<int, classCount> classOutput{}; ///< The output that gives each of the `ClassValues`.

    WipedVector<float> window;
    WipedVector<int> bandStarts;
    WipedVector<int> bandWidths;
    WipedVector<float> bandWeights; ///< For each bin of each band.
    WipedVector<float> bandMean;
    WipedVector<float> bandScale;

    std::vector<FrameConvLayer> layers;
    FrameMatrix dense;
    FrameMatrix recurrentInput;
    FrameMatrix recurrentHidden;
    FrameMatrix output;
};

} // namespace bt6::kitsense
