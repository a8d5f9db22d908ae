/*
 * Undoes a row permutation in place by walking its cycles, so that restoring a row of outputs
 * needs one spare float and no second buffer.
 */
#include "models/separator/DenseLayer.h"

#include <algorithm>

namespace bt6::kitsense {

void ColumnOrder::add(std::span<const int> rowMap, int firstColumn)
{
    std::vector<bool> seen(rowMap.size());
    for (std::size_t start = 0; start < rowMap.size(); ++start) {
        if (seen[start] || rowMap[start] == static_cast<int>(start))
            continue;
        // The map {0, 2, 3, 1} yields the cycle 1, 2, 3. The map must be a permutation, or a walk
        // would not close where it began.
        for (auto column = start; !seen[column]; column = static_cast<std::size_t>(rowMap[column])) {
            seen[column] = true;
            columns.push_back(firstColumn + static_cast<int>(column));
        }
        cycleEnds.push_back(static_cast<int>(columns.size()));
    }
}

void ColumnOrder::restore(float* values, int rows, int stride) const noexcept
{
    for (int row = 0; row < rows; ++row) {
        float* y = values + row * stride;
        const int* column = columns.data();
        for (const int cycleEnd : cycleEnds) {
            // For that cycle y[1] takes y[2], y[2] takes y[3], and y[3] takes the saved y[1].
            const float first = y[*column];
            for (const int* last = columns.data() + cycleEnd - 1; column != last; ++column)
                y[column[0]] = y[column[1]];
            y[*column++] = first;
        }
    }
}

bool DenseLayer::isAllZero() const noexcept
{
    const auto isZero = [](float x) { return x == 0.0f; };
    return std::all_of(weights, weights + inputs * outputs, isZero) && std::all_of(bias, bias + outputs, isZero);
}

} // namespace bt6::kitsense
