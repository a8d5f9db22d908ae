/*
 * Packs pieces of floats and 32-bit integers into one array of words, and turns panelled matrices
 * back into plain rows. Both append overloads let startPiece pad and grow the array, then copy the
 * bits unchanged and return the start in bytes.
 */
#include "models/gpu/WeightArena.h"

#include <algorithm>
#include <cstring>

namespace bt6::gpu {

namespace {

constexpr int panelRows = 16;
constexpr std::size_t wordsPerAlignment = WeightArena::alignmentBytes / sizeof(std::uint32_t);

} // namespace

std::uint64_t WeightArena::startPiece(std::size_t words)
{
    if (data.capacity() < reservedWords)
        data.reserve(reservedWords);
    // Rounds up to a whole group of four words: with 5 words stored, (5 + 3) / 4 * 4 = 8, and
    // words 5 to 7 are zero.
    const std::size_t start = (data.size() + wordsPerAlignment - 1) / wordsPerAlignment * wordsPerAlignment;
    data.resize(start + words, 0u);
    return start;
}

std::uint64_t WeightArena::append(std::span<const float> values)
{
    const auto start = startPiece(values.size());
    if (!values.empty())
        std::memcpy(data.data() + start, values.data(), values.size_bytes());
    return start * sizeof(std::uint32_t);
}

std::uint64_t WeightArena::append(std::span<const std::int32_t> values)
{
    const auto start = startPiece(values.size());
    if (!values.empty())
        std::memcpy(data.data() + start, values.data(), values.size_bytes());
    return start * sizeof(std::uint32_t);
}

void unpackRowPanels(const float* panels, int rows, int columns, float* rowMajor) noexcept
{
    // With 20 rows the second group is 4 high, and its values follow without padding.
    for (int first = 0; first < rows; first += panelRows) {
        const int height = std::min(panelRows, rows - first);
        for (int column = 0; column < columns; ++column)
            for (int row = 0; row < height; ++row)
                rowMajor[(first + row) * columns + column] = *panels++;
    }
}

} // namespace bt6::gpu
