#include "map/spectra/HitEmbeddingNet.h"

#include "dsp/math/Levels.h"

#include <cmath>
#include <numeric>

namespace bt6::map {
namespace {

using namespace spectrumLayout;
using Layer = HitEmbeddingWeights::Layer;

struct Shape {
    int channels, rows, columns;

    constexpr int size() const noexcept { return channels * rows * columns; }
};

/// Before and after each convolution. All halve the rows; the last two also the columns.
constexpr std::array<Shape, 5> shapes{{{MelFrontEnd::channels, MelFrontEnd::bands, MelFrontEnd::frames},
                                       {16, 40, 47},
                                       {32, 20, 47},
                                       {48, 10, 24},
                                       {64, 5, 12}}};

constexpr int kernelSide = 3;
constexpr int poolWidth = 3;
constexpr std::size_t pooledSize = shapes.back().size() / poolWidth;
constexpr float logitScale = 14.0f;
constexpr double leastLength = 1.0e-12;

/// Adds one input row, through one row of the kernel, to an output row. Outside the input are zeros.
void addRow(std::span<const float> input, const float* kernel, std::span<float> output) noexcept
{
    const int stride = output.size() == input.size() ? 1 : 2;
    for (int tap = 0; tap < kernelSide; ++tap) {
        const float weight = kernel[tap];
        const auto end = std::min(std::ssize(output), (std::ssize(input) - tap) / stride + 1);
        for (std::ptrdiff_t column = tap == 0 ? 1 : 0; column < end; ++column)
            output[column] += weight * input[stride * column + tap - 1];
    }
}

void conv3x3Silu(std::span<const float> input, Shape in, const Layer& layer, std::span<float> output,
                 Shape out) noexcept
{
    for (int o = 0; o < out.channels; ++o) {
        for (int row = 0; row < out.rows; ++row) {
            const auto sums = output.subspan((o * out.rows + row) * out.columns, out.columns);
            std::ranges::fill(sums, layer.biases[o]);
            for (int i = 0; i < in.channels; ++i)
                for (int u = 0; u < kernelSide; ++u)
                    if (const int source = 2 * row + u - 1; source >= 0 && source < in.rows)
                        addRow(input.subspan((i * in.rows + source) * in.columns, in.columns),
                               &layer.weights[((o * in.channels + i) * kernelSide + u) * kernelSide], sums);
            for (float& x : sums)
                x /= 1.0f + std::exp(-x);
        }
    }
}

float dotWithRow(std::span<const float> values, const std::vector<float>& matrix, std::size_t row) noexcept
{
    return std::inner_product(values.begin(), values.end(), &matrix[row * values.size()], 0.0f);
}

void softmax(std::span<float> logits) noexcept
{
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
        convolutions[i].weights.resize(shapes[i + 1].channels * shapes[i].channels * kernelSide * kernelSide);
        convolutions[i].biases.resize(shapes[i + 1].channels);
    }
}

std::array<std::vector<float>*, HitEmbeddingWeights::tableCount> HitEmbeddingWeights::tables() noexcept
{
    auto& [first, second, third, fourth] = convolutions;
    return {&first.weights,  &first.biases,  &second.weights, &second.biases, &third.weights, &third.biases,
            &fourth.weights, &fourth.biases, &dense.weights,  &dense.biases,  &prototypes};
}

std::array<const std::vector<float>*, HitEmbeddingWeights::tableCount> HitEmbeddingWeights::tables() const noexcept
{
    const auto mutableTables = const_cast<HitEmbeddingWeights*>(this)->tables();
    std::array<const std::vector<float>*, tableCount> result;
    std::ranges::copy(mutableTables, result.begin());
    return result;
}

HitEmbeddingNet::HitEmbeddingNet(HitEmbeddingWeights parameters) : weights(std::move(parameters)), pooled(pooledSize)
{
    for (std::size_t i = 0; i < activations.size(); ++i)
        activations[i].resize(shapes[i + 1].size());
}

void HitEmbeddingNet::evaluate(const MelFrontEnd::Tensor& input, std::span<float, blockSize> block) noexcept
{
    std::span<const float> features = input;
    for (std::size_t i = 0; i < activations.size(); ++i) {
        conv3x3Silu(features, shapes[i], weights.convolutions[i], activations[i], shapes[i + 1]);
        features = activations[i];
    }
    for (std::size_t i = 0; i < pooledSize; ++i) {
        const auto run = features.subspan(i * poolWidth, poolWidth);
        pooled[i] = std::accumulate(run.begin(), run.end(), 0.0f) / poolWidth;
    }

    const auto embedding = block.first(embeddingSize);
    for (std::size_t i = 0; i < embeddingSize; ++i)
        embedding[i] = weights.dense.biases[i] + dotWithRow(pooled, weights.dense.weights, i);
    const auto length = static_cast<float>(std::max(std::sqrt(dsp::sumOfSquares(embedding)), leastLength));
    for (float& value : embedding)
        value /= length;

    const auto classes = block.last(classCount);
    for (std::size_t i = 0; i < classCount; ++i)
        classes[i] = logitScale * dotWithRow(embedding, weights.prototypes, i);
    softmax(classes);
}

} // namespace bt6::map
