#pragma once

#include "core/bytes/Bytes.h"

/// CRC-32C (Castagnoli, RFC 3720), the checksum of all our binary files.
namespace bt6::fmt::crc32c {

/// The register's start value. The checksum is the complement of its last value.
inline constexpr std::uint32_t initial = 0xFFFFFFFF;

/// The raw register update, by the processor's instruction where it has one.
std::uint32_t update(std::uint32_t reg, ByteSpan bytes) noexcept;

/// The same update from tables alone.
/// A test seam: tests hold the instruction path against it.
std::uint32_t updateWithTables(std::uint32_t reg, ByteSpan bytes) noexcept;

inline std::uint32_t feed(std::uint32_t& reg, ByteSpan bytes) noexcept
{
    return reg = update(reg, bytes);
}

/// The finished checksum of one run of bytes.
inline std::uint32_t of(ByteSpan bytes) noexcept
{
    return ~update(initial, bytes);
}

} // namespace bt6::fmt::crc32c
