#pragma once

#include "models/kernels/KernelLevel.h"

namespace bt6::kitsense {

/// Packed weights come in panels of this many output columns. A panel holds, input after input, its columns'
/// weights side by side; the last panel is as narrow as what is left.
inline constexpr int panelWidth = 16;

constexpr int panelCount(int columns) noexcept
{
    return (columns + panelWidth - 1) / panelWidth;
}

/// One product, out = A * W + bias. Strides are in floats; nothing needs alignment.
struct GemmDesc {
    const float* aRows = nullptr;
    int aStride = 0;
    int depth = 0; ///< Values per row of A.
    int columns = 0;
    const float* packedWeights = nullptr;
    const float* bias = nullptr; ///< May be null.
    float* out = nullptr;
    int outStride = 0;
};

/// Computes the given rows and panels of a product at one of the packed levels. Every output is a chain of fused
/// multiply-adds in input order plus the bias, so its bits depend on neither the level nor the split.
void runGemmBlock(KernelLevel level, const GemmDesc& product, int rowBegin, int rowEnd, int panelBegin,
                  int panelEnd) noexcept;

/// Packs a matrix whose weight from input k to column n is `source[n * columnStride + k * inputStride]`.
void packPanels(const float* source, int columnStride, int inputStride, int columns, int depth, float* packed) noexcept;

/// Packs a matrix of one row per output where it lies. `scratch` holds `panelWidth * depth` floats.
void packPanelsInPlace(float* weights, int columns, int depth, float* scratch) noexcept;

} // namespace bt6::kitsense
