#pragma once

#include "map/spectra/HitEmbeddingNet.h"

#include <random>

namespace bt6::embedding {

/// `HitEmbeddingNet` with gradients: the same computation, followed by a cross-entropy loss on the classes, that
/// can be run backwards to the derivatives of every table. One thread at a time on each `Pass`.
class TrainingNet {
public:
    /// Derivatives of the loss, table by table in the order of `HitEmbeddingWeights::tables`.
    using Gradients = std::array<std::vector<float>, map::HitEmbeddingWeights::tableCount>;

    /// The working buffers of one example.
    struct Pass {
        Pass();

        std::array<std::vector<float>, 4> sums;        ///< before each convolution's SiLU
        std::array<std::vector<float>, 4> activations; ///< after it
        std::vector<float> pooled;
        std::array<float, map::spectrumLayout::embeddingSize> raw{}; ///< the dense layer's output
        std::array<float, map::spectrumLayout::embeddingSize> embedding{};
        std::array<float, map::spectrumLayout::classCount> probabilities{};
        std::array<std::vector<float>, 4> errors; ///< derivatives by each convolution's output, then by its sums
    };

    /// Drawn from the seed: convolutions for SiLU, a dense layer that keeps the variance, random unit prototypes.
    explicit TrainingNet(std::uint32_t seed);

    const map::HitEmbeddingWeights& weights() const noexcept { return parameters; }
    map::HitEmbeddingWeights& weights() noexcept { return parameters; }

    /// Fills `pass` and returns the probabilities' winner.
    int forward(const map::MelFrontEnd::Tensor& input, Pass& pass) const noexcept;

    /// After `forward`; adds to `gradients` and returns the loss.
    float backward(const map::MelFrontEnd::Tensor& input, int label, Pass& pass, Gradients& gradients) const noexcept;

    Gradients zeroGradients() const;

private:
    map::HitEmbeddingWeights parameters;
};

/// Adam on all tables, keeping each prototype at unit length.
class Optimizer {
public:
    explicit Optimizer(const map::HitEmbeddingWeights& weights);

    void step(map::HitEmbeddingWeights& weights, const TrainingNet::Gradients& gradients, float rate);

private:
    TrainingNet::Gradients mean, square;
    int steps = 0;
};

} // namespace bt6::embedding
