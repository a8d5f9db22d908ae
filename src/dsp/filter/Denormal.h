#pragma once

#include <bit>
#include <cstdint>

namespace bt6::dsp {

/// Exactly 0 for a denormal, so that a decaying state comes to rest whatever mode the host left the FPU in.
inline float flushDenormal(float value) noexcept
{
    constexpr std::uint32_t exponentBits = 0x7f800000;
    return (std::bit_cast<std::uint32_t>(value) & exponentBits) == 0 ? 0.0f : value;
}

} // namespace bt6::dsp
