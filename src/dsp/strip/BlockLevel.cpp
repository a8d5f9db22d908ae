#include "dsp/strip/BlockLevel.h"

#include "dsp/math/Levels.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

namespace bt6::dsp {

namespace {

/// Every sample's bits, or'd together in eight columns of fixed width, which the compiler turns into vectors.
std::uint32_t orOfBits(std::span<const float> block) noexcept
{
    constexpr std::size_t width = 8;
    std::array<std::uint32_t, width> any{};
    const std::size_t whole = block.size() / width * width;
    for (std::size_t start = 0; start < whole; start += width)
        for (std::size_t i = 0; i < width; ++i)
            any[i] |= std::bit_cast<std::uint32_t>(block[start + i]);
    for (std::size_t i = whole; i < block.size(); ++i)
        any[0] |= std::bit_cast<std::uint32_t>(block[i]);
    std::uint32_t all = 0;
    for (const std::uint32_t bits : any)
        all |= bits;
    return all;
}

} // namespace

bool isSilent(std::span<const float> block) noexcept
{
    if (!block.empty() && block.front() != 0.0f)
        return false;
    // The shift drops the sign.
    return orOfBits(block) << 1 == 0;
}

bool isPositiveZero(std::span<const float> block) noexcept
{
    if (!block.empty() && std::bit_cast<std::uint32_t>(block.front()) != 0)
        return false;
    return orOfBits(block) == 0;
}

float stereoPeak(std::span<const float> left, std::span<const float> right) noexcept
{
    return std::max(peakAbs(left), peakAbs(right));
}

} // namespace bt6::dsp
