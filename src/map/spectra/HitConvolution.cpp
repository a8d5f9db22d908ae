/*
 * Runs a 3 by 3 convolution with stride 1 or 2 over a channels by rows by columns array and then
 * applies x / (1 + exp(-x)) to each output. The constructor repacks the weights and sorts the
 * output columns into tiles and edges. For each row and block of channels, `convolve` sends tiles
 * through `addTile` and the rest through `addEdge`, both of which get their input lines and
 * weights from `forEachInputLine`. With stride 2 the tiles read the reordered copy in `split`, so
 * one object must not be run by two threads at once.
 */
#include "map/spectra/HitConvolution.h"

#include "models/kernels/Lanes.h"

#include <array>
#include <cassert>
#include <cmath>

namespace bt6::map {
namespace {

namespace lanes = kitsense::lanes;
using lanes::Floats;

constexpr int side = 3;
constexpr int block = lanes::width; ///< output channels in one pass, and columns in one tile

// Strides rows by 2 whatever the column stride is: output row 0 reads rows -1, 0 and 1, and row 3
// reads 5, 6 and 7.
constexpr int sourceRow(int row, int kernelRow) noexcept
{
    return 2 * row + kernelRow - 1;
}

} // namespace

HitConvolution::HitConvolution(Shape in, Shape out, std::span<const float> weights, std::span<const float> biases)
    : in(in), out(out), stride(out.columns == in.columns ? 1 : 2), packed(weights.size()),
      biases(biases.begin(), biases.end()), split(stride == 2 ? in.size() : 0)
{
    assert(out.channels % block == 0 && std::ssize(weights) == out.channels * in.channels * side * side);
    // Puts the weights of one block of output channels side by side, so one load fetches a tap for
    // all of them. With blocks of 8 and two input channels, the weight for output 9, input 1, tap
    // 4 moves from index 175 to 249.
    for (int o = 0; o < out.channels; ++o)
        for (int i = 0; i < in.channels; ++i)
            for (int tap = 0; tap < side * side; ++tap)
                packed[(((o / block) * in.channels + i) * side * side + tap) * block + o % block] =
                    weights[(o * in.channels + i) * side * side + tap];

    // A column's taps lie inside the input from the second column to the last whose right tap does. Tiles of eight
    // cover those, the last one overlapping the one before where they do not come out even.
    int innerEnd = out.columns;
    // For 40 columns at stride 1, `innerEnd` becomes 39. Tiles start at 1, 9, 17 and 25, a last
    // one at 31 reaches column 38, and 0 and 39 are left as edges.
    while (innerEnd > 1 && stride * (innerEnd - 1) + 1 >= in.columns)
        --innerEnd;
    // With too few inner columns for one tile, all columns are handled as edges.
    if (innerEnd - 1 < block)
        innerEnd = 1;
    for (int column = 1; column + block <= innerEnd; column += block)
        tileColumns.push_back(column);
    // Overlapping is harmless because `addTile` stores complete sums and does not add to the
    // output.
    if (innerEnd > 1 && (innerEnd - 1) % block != 0)
        tileColumns.push_back(innerEnd - block);
    edgeColumns.push_back(0);
    for (int column = innerEnd; column < out.columns; ++column)
        edgeColumns.push_back(column);

    // Even columns come first in `split`, then the odd ones, so neighbouring outputs read
    // neighbouring values. Five columns lie as 0, 2, 4, 1, 3 with `evens` 3; output column 1 then
    // reads indices 3, 1 and 4, which are columns 1, 2 and 3.
    const int evens = (in.columns + 1) / 2;
    tapOffsets = stride == 1 ? std::array{-1, 0, 1} : std::array{evens - 1, 0, evens};
}

void HitConvolution::run(std::span<const float> input, std::span<float> output) noexcept
{
    // Input and output must not overlap, since input is still being read after the first sums are
    // stored.
    lanes::runWidest([&] { convolve(input.data(), output.data()); });
    for (float& x : output)
        x /= 1.0f + std::exp(-x);
}

void HitConvolution::convolve(const float* input, float* output) noexcept
{
    const float* source = input;
    if (stride == 2) {
        for (int line = 0; line < in.channels * in.rows; ++line) {
            const float* from = input + line * in.columns;
            float* to = split.data() + line * in.columns;
            for (int column = 0; column < in.columns; ++column)
                to[column % 2 == 0 ? column / 2 : (in.columns + 1) / 2 + column / 2] = from[column];
        }
        source = split.data();
    }
    for (int row = 0; row < out.rows; ++row)
        for (int first = 0; first < out.channels; first += block) {
            for (const int column : tileColumns)
                addTile(source, row, first, column, output);
            for (const int column : edgeColumns)
                addEdge(input, row, first, column, output);
        }
}

void HitConvolution::addTile(const float* source, int row, int firstChannel, int column, float* output) const noexcept
{
    // Each vector holds one output channel across the tile's columns, while in `addEdge` it holds
    // one column across the block's channels.
    Floats sums[block];
#pragma GCC unroll 8
    for (int k = 0; k < block; ++k)
        sums[k] = lanes::splat(biases[firstChannel + k]);
    forEachInputLine(row, firstChannel, [&](int line, const float* taps) {
        for (int tap = 0; tap < side; ++tap) {
            const Floats values = lanes::load(source + line + column + tapOffsets[tap]);
            const float* weights = taps + tap * block;
#pragma GCC unroll 8
            for (int k = 0; k < block; ++k)
                sums[k] += weights[k] * values;
        }
    });
#pragma GCC unroll 8
    for (int k = 0; k < block; ++k)
        lanes::store(output + ((firstChannel + k) * out.rows + row) * out.columns + column, sums[k]);
}

void HitConvolution::addEdge(const float* input, int row, int firstChannel, int column, float* output) const noexcept
{
    Floats sums = lanes::load(&biases[firstChannel]);
    forEachInputLine(row, firstChannel, [&](int line, const float* taps) {
        // Taps left or right of the input are skipped, which amounts to padding with zeros. The
        // positions are those of the original order, so this reads `input` and not `split`.
        for (int tap = 0; tap < side; ++tap)
            if (const int at = stride * column + tap - 1; at >= 0 && at < in.columns)
                sums += lanes::load(taps + tap * block) * lanes::splat(input[line + at]);
    });
    for (int k = 0; k < block; ++k)
        output[((firstChannel + k) * out.rows + row) * out.columns + column] = sums[k];
}

// Visits the input lines under the kernel with their offset and packed weights. Rows above or
// below the input are skipped and so count as zeros. `firstChannel` must be a multiple of `block`,
// or the weights would start in the middle of a packed group.
template <class Visit>
void HitConvolution::forEachInputLine(int row, int firstChannel, const Visit& visit) const noexcept
{
    const float* kernel = &packed[firstChannel * in.channels * side * side];
    for (int i = 0; i < in.channels; ++i)
        for (int u = 0; u < side; ++u)
            if (const int from = sourceRow(row, u); from >= 0 && from < in.rows)
                visit((i * in.rows + from) * in.columns, kernel + (i * side + u) * side * block);
}

} // namespace bt6::map
