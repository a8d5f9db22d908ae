#pragma once

#include "models/WipedVector.h"
#include "models/kernels/KernelLevel.h"

#include <span>
#include <vector>

namespace bt6::kitsense {

/// A matrix of the store seen by its logical rows, one per output, whichever order and layout the store keeps.
struct MatrixView {
    const float* weights = nullptr;
    const float* bias = nullptr;
    int rows = 0;
    int columns = 0;
    std::span<const int> rowMap; ///< The stored row of each logical row; empty when all are in place.
    bool packed = false;         ///< In the store's panels.

    float weight(int row, int column) const noexcept;
    float biasOf(int row) const noexcept { return bias[storedRow(row)]; }
    bool rowIsZero(int row) const noexcept;
    bool columnIsZero(int column) const noexcept;

private:
    int storedRow(int row) const noexcept { return rowMap.empty() ? row : rowMap[static_cast<std::size_t>(row)]; }
};

/// Which outputs of a stack of matrices a layer computes, from which of their inputs; empty lists take all.
struct LayerSelection {
    std::vector<int> rows;
    std::vector<int> inputs;
    /// Rows whose weights repeat an earlier row's take its sums and add their own bias.
    bool shareRows = false;
};

/// A dense layer, y = x W^T + b, rewritten once at load for the kernel level that runs it.
///
/// What is exactly zero is decided here, from the weights' values, and left out: a panel of rows without weights
/// only gives its biases, and each panel sums only the span of inputs that reach it. Dropping terms that are zero
/// leaves every output's chain of fused multiply-adds as it was, so the outputs keep their bits. The rows come out
/// in their logical order, as the selection lists them.
class PackedLayer {
public:
    PackedLayer() = default;
    /// `parts` are stacked, each one's rows after the last one's, and must have as many columns.
    PackedLayer(std::span<const MatrixView> parts, const LayerSelection& selection, KernelLevel level);

    int inputs() const noexcept { return inputCount; }
    int outputs() const noexcept { return outputCount; }
    /// The units that `runPanels` may be split into.
    int panels() const noexcept { return panelTotal; }
    bool sharesRows() const noexcept { return !shared.empty(); }
    /// Floats of scratch per input row that a layer with shared rows needs.
    int scratchPerRow() const noexcept { return distinctRows; }
    /// No output depends on the input.
    bool isConstant() const noexcept { return segments.empty(); }

    /// Computes the given panels of `rows` rows; not for a layer with shared rows. Inputs lie `inputStride` floats
    /// apart, outputs `outputStride`.
    void runPanels(KernelLevel level, const float* input, int inputStride, float* output, int outputStride, int rows,
                   int panelBegin, int panelEnd) const noexcept;
    /// Writes the outputs that are the same for every input.
    void fillConstants(float* output, int outputStride, int rows) const noexcept;
    /// All of it on the calling thread. `scratch` holds `rows * scratchPerRow()` floats.
    void run(KernelLevel level, const float* input, int inputStride, float* output, int outputStride, int rows,
             float* scratch) const noexcept;

private:
    /// Consecutive outputs that read the same inputs, with weights of their own in `storage`.
    struct Segment {
        int firstOutput = 0;
        int outputs = 0;
        int firstInput = 0;
        int depth = 0;
        int firstPanel = 0;
        std::size_t offset = 0;
    };
    struct ConstantRun {
        int firstOutput = 0;
        int outputs = 0;
    };

    void runSegment(KernelLevel level, const Segment& segment, const float* input, int inputStride, float* output,
                    int outputStride, const float* bias, int rows, int panelBegin, int panelEnd) const noexcept;

    int inputCount = 0;
    int outputCount = 0;
    int distinctRows = 0;
    int panelTotal = 0;
    std::vector<Segment> segments;
    std::vector<ConstantRun> constantRuns;
    WipedVector<float> storage;
    WipedVector<float> biases;    ///< Of the outputs; of the distinct rows when none are shared.
    WipedVector<float> constants; ///< Per output: what it is when its weights are all zero.
    std::vector<int> shared;      ///< Per output, its distinct row, or -1 when its weights are all zero.
};

} // namespace bt6::kitsense
