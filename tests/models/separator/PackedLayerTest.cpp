/*
 * Checks PackedLayer bit for bit against a plain reference product. One test runs each selection
 * of output rows over a plain matrix and over a shuffled, packed copy, at each kernel level from 1
 * up, with row sharing on and off. The other gives the layer a subset of the inputs. Matrix
 * supplies weights with empty rows, unused inputs and repeated rows, wholeProduct computes the
 * expected values without skipping anything, and sameBits compares the two.
 */
#include "models/separator/PackedLayer.h"
#include "models/kernels/PackedGemm.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numeric>

namespace bt6::kitsense {
namespace {

using test::Signal;

constexpr int outputs = 44, inputs = 37, rows = 7;

/// Rows 0 to 15 read inputs 3 to 19 only; rows 16 to 31 have no weights, one of them a bias of -0; rows 32 to 43 repeat
/// rows 2 to 13 with biases of their own.
struct Matrix {
    Matrix()
    {
        const Signal values = test::noise(outputs * inputs, 1), biases = test::noise(outputs, 2);
        for (int row = 0; row < outputs; ++row) {
            // Row 32 takes source 2 and row 43 takes source 13. The sources are below 16, so their
            // weights are complete by the time they are copied.
            const int source = row >= 32 ? row - 30 : row;
            for (int input = 3; input < 20 && row < 16; ++input)
                weights[row * inputs + input] = values[source * inputs + input];
            if (row >= 32)
                std::copy_n(&weights[source * inputs], inputs, &weights[row * inputs]);
            bias[row] = biases[row];
        }
        // With no weights the sum stays +0, and +0 plus -0 is +0. A layer that took the bias as
        // the result of an empty row would give -0 here, which differs in its sign bit.
        bias[20] = -0.0f;
    }

    Signal weights = Signal(outputs * inputs, 0.0f);
    Signal bias = Signal(outputs);
};

/// Each output as the packed kernels promise it: fused multiply-adds over every input in order, then the bias.
Signal wholeProduct(const Matrix& matrix, const Signal& input, std::span<const int> selected, int inputStride)
{
    Signal out;
    for (int row = 0; row < rows; ++row)
        for (const int output : selected) {
            float sum = 0.0f;
            for (int k = 0; k < inputs; ++k)
                sum = std::fma(input[row * inputStride + k], matrix.weights[output * inputs + k], sum);
            out.push_back(sum + matrix.bias[output]);
        }
    return out;
}

bool sameBits(const Signal& a, const Signal& b)
{
    // Comparing bytes tells -0 from +0, which == on floats would not. The sizes are compared
    // first, so memcmp never reads past the shorter signal.
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

TEST(PackedLayer, GivesTheBitsOfTheWholeProductWhateverItLeavesOut)
{
    const Matrix matrix;
    const Signal input = test::noise(rows * (inputs + 3), 3);
    const std::vector<int> every = [] {
        std::vector<int> all(outputs);
        std::iota(all.begin(), all.end(), 0);
        return all;
    }();
    // Out of order on purpose: 17 and 20 have no weights, while 40 and 33 repeat rows 10 and 3,
    // which are not selected themselves.
    const std::vector<int> some{40, 2, 17, 20, 5, 33};

    // The store keeps the rows out of order, in panels: stored row k holds logical row order[k].
    std::vector<int> order(outputs), rowMap(outputs);
    // 7 and 44 share no factor, so this visits each row once: k = 0 gives 3, k = 1 gives 10, k = 6
    // gives 45 % 44 = 1. rowMap is the inverse, so rowMap[3] is 0.
    for (int k = 0; k < outputs; ++k)
        order[k] = (k * 7 + 3) % outputs;
    Signal stored(matrix.weights.size()), storedBias(outputs);
    for (int k = 0; k < outputs; ++k) {
        rowMap[order[k]] = k;
        std::copy_n(&matrix.weights[order[k] * inputs], inputs, &stored[k * inputs]);
        storedBias[k] = matrix.bias[order[k]];
    }
    Signal panels(stored.size());
    packPanels(stored.data(), inputs, 1, outputs, inputs, panels.data());

    const MatrixView plain{matrix.weights.data(), matrix.bias.data(), outputs, inputs};
    const MatrixView inPanels{panels.data(), storedBias.data(), outputs, inputs, rowMap, true};
    for (int level = 1; level <= std::max(1, static_cast<int>(bestKernelLevel())); ++level)
        for (const MatrixView& view : {plain, inPanels})
            for (const bool share : {false, true})
                for (const auto& selected : {every, some}) {
                    const PackedLayer layer(std::span(&view, 1), {.rows = selected, .shareRows = share},
                                            KernelLevel{level});
                    // The fill of 99 makes an output that the layer fails to write show up in the
                    // comparison.
                    Signal out(rows * selected.size(), 99.0f), scratch(rows * outputs);
                    layer.run(KernelLevel{level}, input.data(), inputs + 3, out.data(),
                              static_cast<int>(selected.size()), rows, scratch.data());
                    EXPECT_TRUE(sameBits(out, wholeProduct(matrix, input, selected, inputs + 3)))
                        << level << ' ' << view.packed << ' ' << share << ' ' << selected.size();
                }
}

TEST(PackedLayer, ReadsOnlyTheChosenInputsInTheirOrder)
{
    const Matrix matrix;
    const std::vector<int> chosen{4, 5, 9, 19, 30};
    const Signal input = test::noise(rows * chosen.size(), 4);
    // The same values in a full-width input, with zeros where nothing was chosen: input[row * 5 +
    // 3] lands at spread[row * 37 + 19]. A zero input adds only a signed zero to the sum, which
    // leaves its bits alone, so the full product is a fair reference.
    Signal spread(rows * inputs, 0.0f);
    for (int row = 0; row < rows; ++row)
        for (std::size_t i = 0; i < chosen.size(); ++i)
            spread[row * inputs + chosen[i]] = input[row * chosen.size() + i];

    const MatrixView view{matrix.weights.data(), matrix.bias.data(), outputs, inputs};
    const KernelLevel level = std::max(KernelLevel::Portable, bestKernelLevel());
    const PackedLayer layer(std::span(&view, 1), {.inputs = chosen}, level);
    ASSERT_EQ(layer.inputs(), 5);
    Signal out(rows * outputs);
    layer.run(level, input.data(), layer.inputs(), out.data(), outputs, rows, nullptr);
    std::vector<int> every(outputs);
    std::iota(every.begin(), every.end(), 0);
    EXPECT_TRUE(sameBits(out, wholeProduct(matrix, spread, every, inputs)));
}

} // namespace
} // namespace bt6::kitsense
