/*
 * Runs a small convolutional classifier forwards and backwards and updates its tables with Adam.
 * `forward` takes the input through four convolutions, pooling, a dense layer, scaling to unit
 * length and a softmax over the prototypes, and leaves the values between in a `Pass`. `backward`
 * reads them, so it has to follow with the same input, the same `Pass` and unchanged weights. Both
 * walk the convolutions with `forEachTap`, so the derivatives meet exactly the products that made
 * the sums. Gradients and the optimizer's averages are indexed in the order of `tables()`.
 */
#include "TrainingNet.h"

#include <cmath>
#include <numeric>

namespace bt6::embedding {
namespace {

using namespace map::spectrumLayout;

// The size of a layer's values, which lie channel by channel, then row by row: a value's index is
// (channel * rows + row) * columns + column.
struct Shape {
    int channels, rows, columns;

    constexpr int size() const noexcept { return channels * rows * columns; }
};

// As in HitEmbeddingNet: every convolution halves the rows, the last two also the columns.
constexpr std::array<Shape, 5> shapes{{{map::MelFrontEnd::channels, map::MelFrontEnd::bands, map::MelFrontEnd::frames},
                                       {16, 40, 47},
                                       {32, 20, 47},
                                       {48, 10, 24},
                                       {64, 5, 12}}};
// With a border of one column, stride 1 keeps the 47 columns and stride 2 gives 24, then 12. These
// must agree with `shapes`.
constexpr std::array<int, 4> columnStrides{1, 1, 2, 2};
constexpr int side = 3;
constexpr int poolWidth = 3;
// 64 * 5 * 12 / 3 = 1280. The 12 columns divide evenly by 3, so no pool reaches across two rows.
constexpr std::size_t pooledSize = shapes.back().size() / poolWidth;
constexpr float logitScale = 14.0f;
constexpr float leastLength = 1.0e-12f;

/// The output columns whose kernel column `tap` reads inside the input.
std::pair<int, int> columnsReading(int tap, int stride, const Shape& in, const Shape& out) noexcept
{
    // Output column c reads input column `stride * c + tap - 1`. Tap 0 would read column -1 at c =
    // 0, so it starts at 1.
    const int first = tap == 0 ? 1 : 0;
    // From 47 columns to 24 at stride 2, tap 2 ends at (47 - 2) / 2 = 22, which reads column 45;
    // column 23 would read 47, one past the last.
    const int last = std::min(out.columns - 1, (in.columns - tap) / stride);
    return {first, last + 1};
}

/// Calls `visit(kernel index, input offset, output offset, first, end, stride)` for each kernel tap and pair of rows
/// that meet inside the input.
template <typename Visit>
void forEachTap(int layer, Visit&& visit)
{
    const Shape& in = shapes[layer];
    const Shape& out = shapes[layer + 1];
    const int stride = columnStrides[layer];
    for (int o = 0; o < out.channels; ++o)
        for (int i = 0; i < in.channels; ++i)
            for (int u = 0; u < side; ++u)
                for (int row = 0; row < out.rows; ++row) {
                    // Rows have stride 2 and a border of one. Rows outside the input are skipped,
                    // which counts them as zeros.
                    const int source = 2 * row + u - 1;
                    if (source < 0 || source >= in.rows)
                        continue;
                    for (int v = 0; v < side; ++v) {
                        const auto [first, end] = columnsReading(v, stride, in, out);
                        // Weights are ordered by output channel, input channel, kernel row and
                        // kernel column. The input offset can be -1 for tap 0; its first column of
                        // 1 brings the index back inside.
                        visit(((o * in.channels + i) * side + u) * side + v,
                              (i * in.rows + source) * in.columns + v - 1, (o * out.rows + row) * out.columns, first,
                              end, stride);
                    }
                }
}

float sigmoid(float x) noexcept
{
    return 1.0f / (1.0f + std::exp(-x));
}

std::vector<float> normal(std::mt19937& random, std::size_t count, double deviation)
{
    std::normal_distribution<double> draw(0.0, deviation);
    std::vector<float> values(count);
    for (float& value : values)
        value = static_cast<float>(draw(random));
    return values;
}

void scaleToUnitLength(std::span<float> values) noexcept
{
    // A vector shorter than `leastLength` is divided by that instead, so a zero vector stays zero
    // and gives no NaN.
    const float length = std::sqrt(std::inner_product(values.begin(), values.end(), values.begin(), 0.0f));
    for (float& value : values)
        value /= std::max(length, leastLength);
}

} // namespace

// `sums`, `activations` and `errors` of layer i have the shape of its output, `shapes[i + 1]`. A
// pass can serve one example after another, because `forward` and `backward` refill or clear what
// they use.
TrainingNet::Pass::Pass() : pooled(pooledSize)
{
    for (std::size_t i = 0; i < sums.size(); ++i) {
        sums[i].resize(shapes[i + 1].size());
        activations[i].resize(shapes[i + 1].size());
        errors[i].resize(shapes[i + 1].size());
    }
}

TrainingNet::TrainingNet(std::uint32_t seed)
{
    // One generator fills the tables in turn, so the order of these draws is part of what a seed
    // means.
    std::mt19937 random(seed);
    for (std::size_t i = 0; i < parameters.convolutions.size(); ++i) {
        auto& layer = parameters.convolutions[i];
        // The variance is 2 over the number of inputs to a sum. With 16 input channels that is 2 /
        // 144, a deviation of about 0.118.
        layer.weights = normal(random, layer.weights.size(), std::sqrt(2.0 / (shapes[i].channels * side * side)));
    }
    parameters.dense.weights = normal(random, parameters.dense.weights.size(), std::sqrt(1.0 / pooledSize));
    parameters.prototypes = normal(random, parameters.prototypes.size(), 1.0);
    for (std::size_t k = 0; k < classCount; ++k)
        scaleToUnitLength(std::span(parameters.prototypes).subspan(k * embeddingSize, embeddingSize));
}

TrainingNet::Gradients TrainingNet::zeroGradients() const
{
    Gradients gradients;
    const auto tables = parameters.tables();
    for (std::size_t i = 0; i < tables.size(); ++i)
        gradients[i].assign(tables[i]->size(), 0.0f);
    return gradients;
}

int TrainingNet::forward(const map::MelFrontEnd::Tensor& input, Pass& pass) const noexcept
{
    const float* features = input.data();
    for (int layer = 0; layer < 4; ++layer) {
        const auto& table = parameters.convolutions[layer];
        auto& sums = pass.sums[layer];
        const int perChannel = shapes[layer + 1].rows * shapes[layer + 1].columns;
        // Each channel starts from its bias, which also wipes the previous example; the taps then
        // add to it.
        for (int o = 0; o < shapes[layer + 1].channels; ++o)
            std::fill_n(sums.begin() + o * perChannel, perChannel, table.biases[o]);
        forEachTap(layer, [&](int kernel, int in, int out, int first, int end, int stride) {
            const float weight = table.weights[kernel];
            for (int c = first; c < end; ++c)
                sums[out + c] += weight * features[in + stride * c];
        });
        // SiLU: 0 stays 0 and 2 becomes about 1.76. The sums are kept because `backward` needs the
        // slope at them.
        for (std::size_t n = 0; n < sums.size(); ++n)
            pass.activations[layer][n] = sums[n] * sigmoid(sums[n]);
        features = pass.activations[layer].data();
    }
    for (std::size_t n = 0; n < pooledSize; ++n)
        pass.pooled[n] = (features[3 * n] + features[3 * n + 1] + features[3 * n + 2]) / poolWidth;

    for (std::size_t j = 0; j < embeddingSize; ++j)
        pass.raw[j] = parameters.dense.biases[j] + std::inner_product(pass.pooled.begin(), pass.pooled.end(),
                                                                      &parameters.dense.weights[j * pooledSize], 0.0f);
    // `raw` stays unscaled, since `backward` needs its length.
    pass.embedding = pass.raw;
    scaleToUnitLength(pass.embedding);

    // Taking the greatest logit from all of them makes the largest exponential 1, so none
    // overflows and the total is at least 1.
    float greatest = -1.0e30f;
    for (std::size_t k = 0; k < classCount; ++k) {
        pass.probabilities[k] = logitScale * std::inner_product(pass.embedding.begin(), pass.embedding.end(),
                                                                &parameters.prototypes[k * embeddingSize], 0.0f);
        greatest = std::max(greatest, pass.probabilities[k]);
    }
    float total = 0.0f;
    for (float& p : pass.probabilities)
        total += p = std::exp(p - greatest);
    for (float& p : pass.probabilities)
        p /= total;
    // On a tie the lowest class wins.
    return static_cast<int>(std::ranges::max_element(pass.probabilities) - pass.probabilities.begin());
}

// Works from the loss back to the first convolution. `gradients` is added to, not cleared, so a
// batch can be summed in one set that starts from `zeroGradients`. `label` must be a valid class
// index.
float TrainingNet::backward(const map::MelFrontEnd::Tensor& input, int label, Pass& pass,
                            Gradients& gradients) const noexcept
{
    // The classes: logits are a scaled cosine between the embedding and each prototype.
    std::array<float, embeddingSize> byEmbedding{};
    // Tables 0 to 7 are the weights and biases of the four convolutions in turn, 8 and 9 those of
    // the dense layer, and 10 the prototypes.
    auto& prototypeGradients = gradients[10];
    for (std::size_t k = 0; k < classCount; ++k) {
        // For a softmax with cross-entropy, the derivative by a logit is the probability, less 1
        // for the true class. A true class at 0.9 gives 14 * -0.1 = -1.4, which draws the
        // embedding and its prototype together.
        const float byLogit = logitScale * (pass.probabilities[k] - (static_cast<int>(k) == label ? 1.0f : 0.0f));
        for (std::size_t j = 0; j < embeddingSize; ++j) {
            byEmbedding[j] += byLogit * parameters.prototypes[k * embeddingSize + j];
            prototypeGradients[k * embeddingSize + j] += byLogit * pass.embedding[j];
        }
    }

    // Through the scaling to unit length and the dense layer.
    const float length =
        std::max(std::sqrt(std::inner_product(pass.raw.begin(), pass.raw.end(), pass.raw.begin(), 0.0f)), leastLength);
    // Stretching `raw` doesn't change the embedding, so the part of the derivative along the
    // embedding is taken out below and the rest is divided by the length.
    const float along = std::inner_product(byEmbedding.begin(), byEmbedding.end(), pass.embedding.begin(), 0.0f);
    std::vector<float>& byPooled = pass.errors[3];
    std::ranges::fill(byPooled, 0.0f);
    std::vector<float> pooledErrors(pooledSize);
    for (std::size_t j = 0; j < embeddingSize; ++j) {
        const float byRaw = (byEmbedding[j] - pass.embedding[j] * along) / length;
        gradients[9][j] += byRaw;
        float* row = &gradients[8][j * pooledSize];
        const float* weights = &parameters.dense.weights[j * pooledSize];
        for (std::size_t i = 0; i < pooledSize; ++i) {
            row[i] += byRaw * pass.pooled[i];
            pooledErrors[i] += byRaw * weights[i];
        }
    }
    // Each average passes a third of its error to each of its three inputs.
    for (std::size_t n = 0; n < pooledSize; ++n)
        for (int t = 0; t < poolWidth; ++t)
            byPooled[poolWidth * n + t] = pooledErrors[n] / poolWidth;

    // The convolutions, last first. Each layer's errors become those of its sums, then feed the layer below.
    for (int layer = 3; layer >= 0; --layer) {
        auto& errors = pass.errors[layer];
        const auto& sums = pass.sums[layer];
        // The slope of x * s(x) is s * (1 + x * (1 - s)), which is 0.5 at x = 0.
        for (std::size_t n = 0; n < errors.size(); ++n) {
            const float s = sigmoid(sums[n]);
            errors[n] *= s * (1.0f + sums[n] * (1.0f - s));
        }
        auto& weightGradients = gradients[2 * layer];
        auto& biasGradients = gradients[2 * layer + 1];
        const int perChannel = shapes[layer + 1].rows * shapes[layer + 1].columns;
        // A bias is added at every position of its channel, so its derivative is the sum of the
        // channel's errors.
        for (int o = 0; o < shapes[layer + 1].channels; ++o)
            biasGradients[o] +=
                std::accumulate(errors.begin() + o * perChannel, errors.begin() + (o + 1) * perChannel, 0.0f);

        const float* below = layer == 0 ? input.data() : pass.activations[layer - 1].data();
        // The input itself needs no derivatives, so the first layer stops here.
        float* belowErrors = layer == 0 ? nullptr : pass.errors[layer - 1].data();
        if (belowErrors)
            std::fill_n(belowErrors, shapes[layer].size(), 0.0f);
        const auto& weights = parameters.convolutions[layer].weights;
        // The walk of `forward` in reverse: error times input goes to the weight, and error times
        // weight to the input.
        forEachTap(layer, [&](int kernel, int in, int out, int first, int end, int stride) {
            float sum = 0.0f;
            for (int c = first; c < end; ++c)
                sum += errors[out + c] * below[in + stride * c];
            weightGradients[kernel] += sum;
            if (belowErrors) {
                const float weight = weights[kernel];
                for (int c = first; c < end; ++c)
                    belowErrors[in + stride * c] += weight * errors[out + c];
            }
        });
    }
    // The floor keeps the logarithm finite, so the loss is at most about 69.
    return -std::log(std::max(pass.probabilities[label], 1.0e-30f));
}

Optimizer::Optimizer(const map::HitEmbeddingWeights& weights)
{
    const auto tables = weights.tables();
    for (std::size_t i = 0; i < tables.size(); ++i) {
        mean[i].assign(tables[i]->size(), 0.0f);
        square[i].assign(tables[i]->size(), 0.0f);
    }
}

void Optimizer::step(map::HitEmbeddingWeights& weights, const TrainingNet::Gradients& gradients, float rate)
{
    constexpr float beta1 = 0.9f, beta2 = 0.999f, epsilon = 1.0e-8f;
    // Counts before the corrections are taken, as at step 0 they would be zero and divide by zero.
    // At step 1 the mean is 0.1 * g and its correction 0.1, so the first move is about `rate`
    // whatever the size of g.
    ++steps;
    const float correction1 = 1.0f - std::pow(beta1, static_cast<float>(steps));
    const float correction2 = 1.0f - std::pow(beta2, static_cast<float>(steps));
    const auto tables = weights.tables();
    for (std::size_t t = 0; t < tables.size(); ++t) {
        auto& values = *tables[t];
        for (std::size_t n = 0; n < values.size(); ++n) {
            const float g = gradients[t][n];
            mean[t][n] = beta1 * mean[t][n] + (1.0f - beta1) * g;
            square[t][n] = beta2 * square[t][n] + (1.0f - beta2) * g * g;
            values[n] -= rate * (mean[t][n] / correction1) / (std::sqrt(square[t][n] / correction2) + epsilon);
        }
    }
    // The update moves prototypes off unit length, and `forward` takes their dot products with the
    // embedding as cosines.
    for (std::size_t k = 0; k < classCount; ++k)
        scaleToUnitLength(std::span(weights.prototypes).subspan(k * embeddingSize, embeddingSize));
}

} // namespace bt6::embedding
