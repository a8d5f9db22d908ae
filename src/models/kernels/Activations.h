#pragma once

#include <cmath>

/// The element-wise and row-wise steps of the networks. Input and output may be the same buffer.
namespace bt6::kitsense {

inline float sigmoid(float x) noexcept
{
    return 1.0f / (1.0f + std::exp(-x));
}

/// Brings every row to mean 0 and variance 1, then applies a gain and a bias per column.
void layerNormRows(const float* input, float* output, const float* gain, const float* bias, int rows,
                   int width) noexcept;

/// x * (1 + erf(x / sqrt 2)) / 2.
void geluInPlace(float* values, int count) noexcept;

void sigmoidInPlace(float* values, int count) noexcept;

/// Turns every row of `scale * values` into weights that sum to 1.
void softmaxRows(float* values, int rows, int width, float scale) noexcept;

/// One step of a gated recurrent unit. The sums from the input and from the hidden state include their biases, and
/// are ordered reset gate, update gate, candidate.
void stepGru(const float* fromInput, const float* fromHidden, float* hidden, int width) noexcept;

} // namespace bt6::kitsense
