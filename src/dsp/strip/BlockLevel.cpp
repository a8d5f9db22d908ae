#include "dsp/strip/BlockLevel.h"

#include "dsp/math/Levels.h"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace bt6::dsp {

bool isSilent(std::span<const float> block) noexcept
{
    if (!block.empty() && block.front() != 0.0f)
        return false;
    // On the bit patterns the scan vectorises; the shift drops the sign.
    std::uint32_t anyBits = 0;
    for (const float sample : block)
        anyBits |= std::bit_cast<std::uint32_t>(sample);
    return anyBits << 1 == 0;
}

bool isPositiveZero(std::span<const float> block) noexcept
{
    if (!block.empty() && std::bit_cast<std::uint32_t>(block.front()) != 0)
        return false;
    std::uint32_t anyBits = 0;
    for (const float sample : block)
        anyBits |= std::bit_cast<std::uint32_t>(sample);
    return anyBits == 0;
}

float stereoPeak(std::span<const float> left, std::span<const float> right) noexcept
{
    return std::max(peakAbs(left), peakAbs(right));
}

} // namespace bt6::dsp
