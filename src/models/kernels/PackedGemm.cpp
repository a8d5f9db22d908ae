/*
 * Multiplies rows of A by weights packed in 16-column panels, and converts weights to that layout.
 * runGemmBlock walks a range of panels and picks a tile type for the level; coverRows splits the
 * rows into groups of up to six, and the tile's run computes one group. The tiles add a[k] *
 * weight with one rounding per step, in order of k, and the bias last, which is why the packed
 * levels agree bit for bit.
 */
#include "models/kernels/PackedGemm.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace bt6::kitsense {

namespace {

/// One panel of a product, or two full ones side by side.
struct Panel {
    // Panels before this one are full, so column * depth floats precede it: with 40 columns and
    // depth 10, panel 2 starts at column 32, is 8 wide and begins at float 320. width reads
    // column, so column must stay declared first.
    Panel(const GemmDesc& product, int index)
        : column(index * panelWidth), width(std::min(panelWidth, product.columns - column)),
          weights(product.packedWeights + column * product.depth)
    {}

    int column;
    int width;
    const float* weights;
};

// std::fma rounds once, like the vector instructions; a separate multiply and add could change the
// last bits.
struct PortableTile {
    template <int Rows>
    static void run(const GemmDesc& product, const Panel& panel, int firstRow) noexcept
    {
        for (int row = firstRow; row < firstRow + Rows; ++row) {
            const float* a = product.aRows + row * product.aStride;
            float sums[panelWidth] = {};
            for (int k = 0; k < product.depth; ++k)
                for (int n = 0; n < panel.width; ++n)
                    sums[n] = std::fma(a[k], panel.weights[k * panel.width + n], sums[n]);

            float* out = product.out + row * product.outStride + panel.column;
            for (int n = 0; n < panel.width; ++n)
                out[n] = product.bias != nullptr ? sums[n] + product.bias[panel.column + n] : sums[n];
        }
    }
};

/// Eight words from index 8 - n on are a mask of the first n lanes.
constexpr std::int32_t tailMaskTable[16] = {-1, -1, -1, -1, -1, -1, -1, -1, 0, 0, 0, 0, 0, 0, 0, 0};

/// A panel row is two vectors. Masked accesses never touch memory past a partial panel.
template <bool Partial>
struct Avx2Tile {
    [[gnu::target("avx2,fma")]] static __m256i firstLanes(int count) noexcept
    {
        // A width of 11 gives counts 8 and 3, so offsets 0 and 5: eight lanes, then three. A width
        // of 5 gives 5 and -3, which clamps to 0 and masks out the whole second vector.
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(tailMaskTable + 8 - std::clamp(count, 0, 8)));
    }

    [[gnu::target("avx2,fma")]] static __m256 load(const float* source, __m256i mask) noexcept
    {
        return Partial ? _mm256_maskload_ps(source, mask) : _mm256_loadu_ps(source);
    }

    template <int Rows>
    [[gnu::target("avx2,fma")]] static void run(const GemmDesc& product, const Panel& panel, int firstRow) noexcept
    {
        const __m256i masks[2] = {firstLanes(panel.width), firstLanes(panel.width - 8)};
        // A partial panel is packed without padding, so its rows are panel.width floats apart.
        const int stride = Partial ? panel.width : panelWidth;
        const std::ptrdiff_t aStride = product.aStride;
        const float* a = product.aRows + firstRow * aStride;
        const float* w = panel.weights;

        __m256 sums[Rows][2] = {};
        for (int k = product.depth; k > 0; --k, ++a, w += stride) {
            const __m256 low = load(w, masks[0]);
            const __m256 high = load(w + 8, masks[1]);
#pragma GCC unroll 6
            for (int r = 0; r < Rows; ++r) {
                const __m256 x = _mm256_set1_ps(a[r * aStride]);
                sums[r][0] = _mm256_fmadd_ps(x, low, sums[r][0]);
                sums[r][1] = _mm256_fmadd_ps(x, high, sums[r][1]);
            }
        }

#pragma GCC unroll 12
        // Sums alternate between the low and high halves: i = 5 is row 2, columns 8 to 15 of the
        // panel.
        for (int i = 0; i < 2 * Rows; ++i) {
            const int column = panel.column + 8 * (i % 2);
            __m256 sum = sums[i / 2][i % 2];
            if (product.bias != nullptr)
                sum = _mm256_add_ps(sum, load(product.bias + column, masks[i % 2]));
            float* out = product.out + (firstRow + i / 2) * product.outStride + column;
            if constexpr (Partial)
                _mm256_maskstore_ps(out, masks[i % 2], sum);
            else
                _mm256_storeu_ps(out, sum);
        }
    }
};

/// A panel row is one vector. With two full panels, every value of A feeds 32 columns.
template <int Panels>
struct Avx512Tile {
    template <int Rows>
    [[gnu::target("avx512f")]] static void run(const GemmDesc& product, const Panel& panel, int firstRow) noexcept
    {
        const int stride = Panels == 2 ? panelWidth : panel.width;
        const auto mask = static_cast<__mmask16>((1u << stride) - 1);
        const std::ptrdiff_t aStride = product.aStride;
        // The neighbouring panel starts this many floats on, since a full panel holds 16 for each
        // step of depth.
        const std::ptrdiff_t panelFloats = std::ptrdiff_t{panelWidth} * product.depth;
        const float* a = product.aRows + firstRow * aStride;
        const float* w = panel.weights;

        __m512 sums[Rows][Panels] = {};
        for (int k = product.depth; k > 0; --k, ++a, w += stride) {
            __m512 weights[Panels];
#pragma GCC unroll 2
            for (int p = 0; p < Panels; ++p)
                weights[p] = Panels == 2 ? _mm512_loadu_ps(w + p * panelFloats) : _mm512_maskz_loadu_ps(mask, w);
#pragma GCC unroll 12
            for (int i = 0; i < Rows * Panels; ++i) {
                __m512& sum = sums[i / Panels][i % Panels];
                sum = _mm512_fmadd_ps(_mm512_set1_ps(a[i / Panels * aStride]), weights[i % Panels], sum);
            }
        }

#pragma GCC unroll 12
        for (int i = 0; i < Rows * Panels; ++i) {
            const int column = panel.column + panelWidth * (i % Panels);
            __m512 sum = sums[i / Panels][i % Panels];
            if (product.bias != nullptr)
                sum = _mm512_add_ps(sum, _mm512_maskz_loadu_ps(mask, product.bias + column));
            // The mask leaves memory beyond the last column of a partial panel untouched.
            _mm512_mask_storeu_ps(product.out + (firstRow + i / Panels) * product.outStride + column, mask, sum);
        }
    }
};

/// Six rows of two vectors are as many sums as the registers hold.
template <class Tile>
void coverRows(const GemmDesc& product, const Panel& panel, int row, int rowEnd) noexcept
{
    // With AVX2, 12 sums, 2 weight vectors and 1 broadcast value take 15 of 16 registers. At most
    // 5 rows are left after the sixes, so each smaller size runs at most once: 17 rows go as 6, 6,
    // 4, 1.
    for (; rowEnd - row >= 6; row += 6)
        Tile::template run<6>(product, panel, row);
    if (rowEnd - row >= 4) {
        Tile::template run<4>(product, panel, row);
        row += 4;
    }
    if (rowEnd - row >= 2) {
        Tile::template run<2>(product, panel, row);
        row += 2;
    }
    if (rowEnd - row >= 1)
        Tile::template run<1>(product, panel, row);
}

} // namespace

void runGemmBlock(KernelLevel level, const GemmDesc& product, int rowBegin, int rowEnd, int panelBegin,
                  int panelEnd) noexcept
{
    int index = panelBegin;
    // Only full panels are paired: 85 columns make five full panels and one of 5, so over the
    // whole range panels 0 to 3 go as two pairs, and 4 and 5 follow singly below.
    if (level == KernelLevel::Avx512)
        for (const int fullEnd = std::min(panelEnd, product.columns / panelWidth); index + 2 <= fullEnd; index += 2)
            coverRows<Avx512Tile<2>>(product, Panel(product, index), rowBegin, rowEnd);

    // The level is not checked against the processor here, so the caller must pass one that it
    // supports. Levels other than Avx512 and Avx2 take the portable loops.
    for (; index < panelEnd; ++index) {
        const Panel panel(product, index);
        if (level == KernelLevel::Avx512)
            coverRows<Avx512Tile<1>>(product, panel, rowBegin, rowEnd);
        else if (level != KernelLevel::Avx2)
            coverRows<PortableTile>(product, panel, rowBegin, rowEnd);
        else if (panel.width == panelWidth)
            coverRows<Avx2Tile<false>>(product, panel, rowBegin, rowEnd);
        else
            coverRows<Avx2Tile<true>>(product, panel, rowBegin, rowEnd);
    }
}

void packPanels(const float* source, int columnStride, int inputStride, int columns, int depth, float* packed) noexcept
{
    // The strides describe the source, so either orientation can be packed: columnStride 1 with
    // inputStride as the row length reads one row per input. The result is columns * depth floats
    // without gaps.
    for (int first = 0; first < columns; first += panelWidth) {
        const int end = std::min(first + panelWidth, columns);
        for (int k = 0; k < depth; ++k)
            for (int n = first; n < end; ++n)
                *packed++ = source[n * columnStride + k * inputStride];
    }
}

// Works because a packed panel takes exactly the floats that its columns held, so later groups are
// not disturbed. The source has depth consecutive floats per column, and scratch must hold the
// widest panel, min(16, columns) * depth floats.
void packPanelsInPlace(float* weights, int columns, int depth, float* scratch) noexcept
{
    for (int first = 0; first < columns; first += panelWidth) {
        const int width = std::min(panelWidth, columns - first);
        float* panel = weights + first * depth;
        std::copy_n(panel, width * depth, scratch);
        packPanels(scratch, depth, 1, width, depth, panel);
    }
}

} // namespace bt6::kitsense
