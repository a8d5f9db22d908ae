#pragma once

#include "models/WipedVector.h"

#include <span>

namespace bt6::kitsense {

struct NormLayer {
    const float* gain = nullptr;
    const float* bias = nullptr;
    int width = 0;
};

/// Puts the outputs of a matrix whose rows are stored out of order back where they belong.
/// Most rows are in place, so it keeps only the cycles of those that are not.
class ColumnOrder {
public:
    /// `rowMap[j]` is the stored row of logical output j; both count from `firstColumn`.
    void add(std::span<const int> rowMap, int firstColumn);

    bool empty() const noexcept { return cycleEnds.empty(); }

    void restore(float* values, int rows, int stride) const noexcept;

private:
    WipedVector<int> columns; ///< Within a cycle, each takes the value of the next.
    WipedVector<int> cycleEnds;
};

/// y = x W^T + b, on weights that belong to someone else.
struct DenseLayer {
    float* weights = nullptr;
    const float* bias = nullptr;
    int inputs = 0;
    int outputs = 0;
    ColumnOrder order;

    bool isAllZero() const noexcept;
};

} // namespace bt6::kitsense
