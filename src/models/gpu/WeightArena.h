#pragma once

#include "models/WipedVector.h"

#include <cstdint>
#include <span>

namespace bt6::gpu {

/// Every weight that the kernels read, as 32-bit words in one array that is uploaded once. Each piece starts on a
/// 16-byte boundary, so that a kernel reads it four floats at a time; floats and ints share the array.
class WeightArena {
public:
    /// Pads to the next 16 bytes, appends, and returns the byte offset of the first appended word.
    std::uint64_t append(std::span<const float> values);
    std::uint64_t append(std::span<const std::int32_t> values);

    std::span<const std::uint32_t> words() const noexcept { return data; }
    std::uint64_t byteSize() const noexcept { return data.size() * sizeof(std::uint32_t); }
    /// The size of the buffer that receives it: an empty arena still gets one of 16 bytes.
    std::uint64_t bufferBytes() const noexcept { return byteSize() == 0 ? alignmentBytes : byteSize(); }

    /// Zeroes and frees the host copy once it is on the device.
    void release() noexcept { kitsense::WipedVector<std::uint32_t>().swap(data); }

    static constexpr std::uint64_t alignmentBytes = 16;
    /// Room for the full-size network, so that building it does not reallocate again and again.
    static constexpr std::size_t reservedWords = std::size_t{32} << 20;

private:
    std::uint64_t startPiece(std::size_t words);

    kitsense::WipedVector<std::uint32_t> data;
};

/// Rewrites a matrix stored in 16-row panels (for each group of 16 rows, for each column, the group's values side by
/// side; then the same for the rows that are left) as one row after another. `rowMajor` holds rows * columns.
void unpackRowPanels(const float* panels, int rows, int columns, float* rowMajor) noexcept;

} // namespace bt6::gpu
