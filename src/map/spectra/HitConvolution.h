#pragma once

#include <array>
#include <span>
#include <vector>

namespace bt6::map {

/// One layer of the hit-embedding network: a 3 x 3 convolution that halves the rows, and the columns too when the
/// output is narrower than the input, with zeros outside the input, and then SiLU.
///
/// Each output is its bias and then its terms added one at a time, by input channel, kernel row and kernel column,
/// as the plain loop over them adds them. Terms that fall outside the input are left out rather than added as
/// zeros, so the result is the same in every bit however the work is tiled. One thread at a time; `run` does not
/// allocate.
class HitConvolution {
public:
    struct Shape {
        int channels, rows, columns;

        constexpr int size() const noexcept { return channels * rows * columns; }
    };

    /// `weights` by output channel, input channel, kernel row and kernel column. The output has a multiple of eight
    /// channels.
    HitConvolution(Shape in, Shape out, std::span<const float> weights, std::span<const float> biases);

    /// Both by channel, row and column.
    void run(std::span<const float> input, std::span<float> output) noexcept;

private:
    void convolve(const float* input, float* output) noexcept;
    void addTile(const float* source, int row, int firstChannel, int column, float* output) const noexcept;
    void addEdge(const float* input, int row, int firstChannel, int column, float* output) const noexcept;
    /// Calls `visit` with the start of each input line that output row `row` reads, in the order in which its terms
    /// are added, and with the kernel row for it of the eight channels from `firstChannel`.
    template <class Visit>
    void forEachInputLine(int row, int firstChannel, const Visit& visit) const noexcept;

    Shape in, out;
    int stride;
    std::vector<float> packed; ///< by eight output channels, input channel, kernel row and column, then the eight
    std::vector<float> biases;
    std::vector<float> split;      ///< for a stride of two, the input with each row's even columns before its odd ones
    std::vector<int> tileColumns;  ///< where each tile of columns whose taps all lie inside the input begins
    std::vector<int> edgeColumns;  ///< the others
    std::array<int, 3> tapOffsets; ///< of each kernel column's first input, from a tile's column in its row
};

} // namespace bt6::map
