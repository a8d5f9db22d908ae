/*
 * Checks HitConvolution bit for bit against a plain loop. For eight pairs of input and output
 * shapes, the same noise, weights and biases go through both, and the outputs whose bits differ
 * are counted. The last bits of a float sum depend on the order of its additions, so the plain
 * loop fixes that order and a sum taken in another order can show up here as a difference.
 */
#include "map/spectra/HitConvolution.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>

namespace bt6::map {
namespace {

using Shape = HitConvolution::Shape;
constexpr int side = 3;

/// The convolution as first written: for each output, its bias, then each input channel, kernel row and column in
/// turn, skipping taps outside the input.
std::vector<float> convolvePlainly(std::span<const float> input, Shape in, std::span<const float> weights,
                                   std::span<const float> biases, Shape out)
{
    // Rows are always halved, but columns only when the output has another number of them than the
    // input: 47 columns stay 47 with stride 1 and become 24 with stride 2.
    const int stride = out.columns == in.columns ? 1 : 2;
    std::vector<float> output(out.size());
    for (int o = 0; o < out.channels; ++o)
        for (int row = 0; row < out.rows; ++row)
            for (int column = 0; column < out.columns; ++column) {
                float sum = biases[o];
                for (int i = 0; i < in.channels; ++i)
                    for (int u = 0; u < side; ++u)
                        for (int v = 0; v < side; ++v) {
                            // The kernel is centred on its tap 1, so the first row and column
                            // reach index -1. Odd sizes reach past the far edge too: of 7 rows,
                            // output row 3 covers 5, 6 and 7, and 7 is skipped.
                            const int y = 2 * row + u - 1, x = stride * column + v - 1;
                            if (y >= 0 && y < in.rows && x >= 0 && x < in.columns)
                                sum += weights[((o * in.channels + i) * side + u) * side + v] *
                                       input[(i * in.rows + y) * in.columns + x];
                        }
                // The activation, the sum times its sigmoid, belongs to what run() must reproduce.
                output[(o * out.rows + row) * out.columns + column] = sum / (1.0f + std::exp(-sum));
            }
    return output;
}

TEST(HitConvolution, GivesThePlainLoopsBitsForEveryOutput)
{
    // The network's four layers, and odd sizes whose tiles overlap or barely fit.
    const std::pair<Shape, Shape> layers[]{
        {{2, 80, 47}, {16, 40, 47}}, {{16, 40, 47}, {32, 20, 47}}, {{32, 20, 47}, {48, 10, 24}},
        {{48, 10, 24}, {64, 5, 12}}, {{3, 7, 9}, {8, 4, 9}},       {{5, 9, 19}, {16, 5, 10}},
        {{1, 2, 17}, {8, 1, 9}},     {{2, 4, 5}, {8, 2, 5}},

    };
    for (std::uint32_t seed = 1; const auto& [in, out] : layers) {
        const auto input = test::noise(in.size(), seed++, 2.0f);
        auto weights = test::noise(out.channels * in.channels * side * side, seed++, 0.3f);
        auto biases = test::noise(out.channels, seed++, 0.1f);
        // Exact zeros, which noise cannot be relied on to give. Comparing bits also tells -0 from
        // +0, which == would not.
        weights[0] = 0.0f;
        biases[1] = -0.0f;
        std::vector<float> output(out.size());
        HitConvolution(in, out, weights, biases).run(input, output);

        const auto expected = convolvePlainly(input, in, weights, biases, out);
        int differing = 0;
        for (std::size_t k = 0; k < output.size(); ++k)
            differing += std::bit_cast<std::uint32_t>(output[k]) != std::bit_cast<std::uint32_t>(expected[k]);
        EXPECT_EQ(differing, 0) << in.channels << 'x' << in.rows << 'x' << in.columns;
    }
}

} // namespace
} // namespace bt6::map
