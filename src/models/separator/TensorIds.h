#pragma once

#include <cstdint>

/// Where the separation network's tensors stand in a weight store. Every id names a pair: a norm's gain or a
/// matrix (one row per output), followed by its bias under the next id.
namespace bt6::kitsense::tensorId {

inline constexpr std::uint32_t finalNorm = 0;
inline constexpr std::uint32_t filterHead = 2;
inline constexpr std::uint32_t gainHead = 4;
inline constexpr std::uint32_t window = 6; ///< For analysis and synthesis. It alone has no bias.

constexpr std::uint32_t biasOf(std::uint32_t id) noexcept
{
    return id + 1;
}

enum class BandPiece : std::uint32_t { Norm = 0, Input = 2, Output = 4 };

constexpr std::uint32_t ofBand(int band, BandPiece piece) noexcept
{
    return 4096 + 16 * static_cast<std::uint32_t>(band) + static_cast<std::uint32_t>(piece);
}

/// A layer is two blocks alike: one attends across the bands of a frame, the next along time within a band.
enum class Axis : std::uint32_t { Bands = 0, Time = 16 };

enum class BlockPiece : std::uint32_t {
    AttentionNorm = 0,
    Query = 2,
    Key = 4,
    Value = 6,
    AttentionOutput = 8,
    FeedForwardNorm = 10,
    Expand = 12,
    Contract = 14,
};

constexpr std::uint32_t ofBlock(int layer, Axis axis, BlockPiece piece) noexcept
{
    return 8192 + 64 * static_cast<std::uint32_t>(layer) + static_cast<std::uint32_t>(axis) +
           static_cast<std::uint32_t>(piece);
}

} // namespace bt6::kitsense::tensorId
