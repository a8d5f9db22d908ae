/*
 * Runs a hit's mel tensor through four convolutions, averages the result along the columns, and
 * projects it to an embedding and class probabilities. The `shapes` table ties the sizes together:
 * entry i is the input and entry i + 1 the output of convolution i, for the weights, the layers
 * and the activation buffers alike. The constructors do the sizing, and `evaluate` then reuses
 * those buffers, so calls on one net must not overlap.
 */
#include "map/spectra/HitEmbeddingNet.h"

#include "dsp/math/Levels.h"

#include <cmath>
#include <numeric>

namespace bt6::map {
namespace {

using namespace spectrumLayout;
using Shape = HitConvolution::Shape;

/// Before and after each convolution. All halve the rows; the last two also the columns.
constexpr std::array<Shape, 5> shapes{{{MelFrontEnd::channels, MelFrontEnd::bands, MelFrontEnd::frames},
                                       {16, 40, 47},
                                       {32, 20, 47},
                                       {48, 10, 24},
                                       {64, 5, 12}}};

constexpr int poolWidth = 3;
// The last shape holds 64 * 5 * 12 = 3840 values, which leaves 1280 after pooling by three.
constexpr std::size_t pooledSize = shapes.back().size() / poolWidth;
constexpr int kernelSide = 3;
constexpr float logitScale = 14.0f;
constexpr double leastLength = 1.0e-12;

float dotWithRow(std::span<const float> values, const std::vector<float>& matrix, std::size_t row) noexcept
{
    // The matrix is stored row after row, each as long as `values`, so the length of `values` also
    // sets where a row begins.
    return std::inner_product(values.begin(), values.end(), &matrix[row * values.size()], 0.0f);
}

void softmax(std::span<float> logits) noexcept
{
    // With the greatest logit subtracted, the largest exponential is exp(0) = 1. Nothing overflows
    // for finite logits, and the sum is at least 1, so the division is always defined.
    const float greatest = std::ranges::max(logits);
    for (float& value : logits)
        value = std::exp(value - greatest);
    const float sum = std::accumulate(logits.begin(), logits.end(), 0.0f);
    for (float& value : logits)
        value /= sum;
}

} // namespace

HitEmbeddingWeights::HitEmbeddingWeights()
    : dense{std::vector<float>(embeddingSize * pooledSize), std::vector<float>(embeddingSize)},
      prototypes(classCount * embeddingSize)
{
    for (std::size_t i = 0; i < convolutions.size(); ++i) {
        // One 3 x 3 kernel for each pair of output and input channel: the second convolution has
        // 32 * 16 * 9 = 4608 weights.
        convolutions[i].weights.resize(shapes[i + 1].channels * shapes[i].channels * kernelSide * kernelSide);
        convolutions[i].biases.resize(shapes[i + 1].channels);
    }
}

std::array<std::vector<float>*, HitEmbeddingWeights::tableCount> HitEmbeddingWeights::tables() noexcept
{
    // The file format depends on this order; changing it would load values into the wrong tables.
    auto& [first, second, third, fourth] = convolutions;
    return {&first.weights,  &first.biases,  &second.weights, &second.biases, &third.weights, &third.biases,
            &fourth.weights, &fourth.biases, &dense.weights,  &dense.biases,  &prototypes};
}

std::array<const std::vector<float>*, HitEmbeddingWeights::tableCount> HitEmbeddingWeights::tables() const noexcept
{
    // The cast lets both overloads share one list. Only addresses are taken, and the copy below
    // makes the pointers const again.
    const auto mutableTables = const_cast<HitEmbeddingWeights*>(this)->tables();
    std::array<const std::vector<float>*, tableCount> result;
    std::ranges::copy(mutableTables, result.begin());
    return result;
}

HitEmbeddingNet::HitEmbeddingNet(HitEmbeddingWeights parameters) : weights(std::move(parameters)), pooled(pooledSize)
{
    for (std::size_t i = 0; i < activations.size(); ++i) {
        const auto& layer = weights.convolutions[i];
        convolutions.emplace_back(shapes[i], shapes[i + 1], layer.weights, layer.biases);
        activations[i].resize(shapes[i + 1].size());
    }
}

void HitEmbeddingNet::evaluate(const MelFrontEnd::Tensor& input, std::span<float, blockSize> block) noexcept
{
    std::span<const float> features = input;
    // Each layer reads the buffer the one before it filled and writes to its own, so no layer
    // overwrites its input.
    for (std::size_t i = 0; i < activations.size(); ++i) {
        convolutions[i].run(features, activations[i]);
        features = activations[i];
    }
    for (std::size_t i = 0; i < pooledSize; ++i) {
        // Twelve columns divide evenly by three, so a run never crosses from one row or channel
        // into the next.
        const auto run = features.subspan(i * poolWidth, poolWidth);
        pooled[i] = std::accumulate(run.begin(), run.end(), 0.0f) / poolWidth;
    }

    const auto embedding = block.first(embeddingSize);
    for (std::size_t i = 0; i < embeddingSize; ++i)
        embedding[i] = weights.dense.biases[i] + dotWithRow(pooled, weights.dense.weights, i);
    // The lower bound keeps an all-zero embedding at zero instead of dividing 0 by 0.
    const auto length = static_cast<float>(std::max(std::sqrt(dsp::sumOfSquares(embedding)), leastLength));
    for (float& value : embedding)
        value /= length;

    const auto classes = block.last(classCount);
    // This reads the embedding already scaled to unit length, so the order of the steps matters.
    // With unit prototypes the products are cosines: a lead of 0.1 becomes 1.4 in the logits,
    // about four times the probability. Zero tables give each class 1/7.
    for (std::size_t i = 0; i < classCount; ++i)
        classes[i] = logitScale * dotWithRow(embedding, weights.prototypes, i);
    softmax(classes);
}

} // namespace bt6::map
