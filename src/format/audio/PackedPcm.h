#pragma once

#include "core/bytes/Bytes.h"

#include <cstdint>
#include <span>

// Packed PCM is interleaved and little-endian: 16- or 24-bit signed integers, or 32-bit floats.
namespace bt6::fmt {

constexpr int floatPcmBits = 32;

constexpr bool isIntegerPcm(int bits)
{
    return bits == 16 || bits == 24;
}

constexpr bool isPackedPcm(int bits)
{
    return isIntegerPcm(bits) || bits == floatPcmBits;
}

constexpr std::uint64_t packedBytes(std::uint64_t frames, int channels, int bits)
{
    return frames * static_cast<std::uint64_t>(channels * (bits / 8));
}

/// Fills all of `out`, with zeros where `packed` ends early or `bits` is none of the three widths.
/// 16-bit values are scaled by 1/32767, 24-bit values by 2^-23. Never allocates.
void pcmToFloat(ByteSpan packed, int bits, std::span<float> out) noexcept;

/// Sign-extends the first `out.size()` values of 16- or 24-bit PCM.
void unpackIntegers(ByteSpan packed, int bits, std::span<std::int32_t> out) noexcept;

/// Appends `frames` frames of one integer buffer per channel as 16- or 24-bit PCM.
void appendPacked(Bytes& packed, std::span<const std::int32_t* const> channels, std::size_t frames, int bits);

} // namespace bt6::fmt
