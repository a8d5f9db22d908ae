#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

/// Byte views, and little-endian numbers in memory that need not be aligned.
namespace bt6::fmt {

static_assert(std::endian::native == std::endian::little, "numbers are copied to and from files as they lie in memory");

using Bytes = std::vector<std::uint8_t>;
using ByteSpan = std::span<const std::uint8_t>;

template <typename T>
concept Number = std::is_arithmetic_v<T> && !std::is_same_v<T, bool>;

inline ByteSpan asBytes(std::string_view text) noexcept
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

inline std::string_view asText(ByteSpan bytes) noexcept
{
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

/// A four-letter tag as the number that a little-endian read of its letters gives.
constexpr std::uint32_t fourCc(const char (&tag)[5]) noexcept
{
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | static_cast<std::uint8_t>(tag[i]);
    return value;
}

template <Number T>
T readLE(const std::uint8_t* at) noexcept
{
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

inline std::uint16_t readU16(const std::uint8_t* at) noexcept
{
    return readLE<std::uint16_t>(at);
}
inline std::uint32_t readU32(const std::uint8_t* at) noexcept
{
    return readLE<std::uint32_t>(at);
}
inline std::uint64_t readU64(const std::uint8_t* at) noexcept
{
    return readLE<std::uint64_t>(at);
}

/// Overwrites bytes in place. The width is always spelled out: `writeLE<std::uint32_t>(at, n)`.
template <Number T>
void writeLE(std::uint8_t* at, std::type_identity_t<T> value) noexcept
{
    std::memcpy(at, &value, sizeof value);
}

/// Appends a number. The width is always spelled out: `putLE<std::int16_t>(out, n)`.
template <Number T>
void putLE(Bytes& out, std::type_identity_t<T> value)
{
    const auto at = out.size();
    out.resize(at + sizeof value);
    writeLE<T>(out.data() + at, value);
}

inline void putU8(Bytes& out, std::uint8_t value)
{
    out.push_back(value);
}
inline void putU16LE(Bytes& out, std::uint16_t value)
{
    putLE<std::uint16_t>(out, value);
}
inline void putU32LE(Bytes& out, std::uint32_t value)
{
    putLE<std::uint32_t>(out, value);
}
inline void putU64LE(Bytes& out, std::uint64_t value)
{
    putLE<std::uint64_t>(out, value);
}
inline void putI32LE(Bytes& out, std::int32_t value)
{
    putLE<std::int32_t>(out, value);
}
inline void putI64LE(Bytes& out, std::int64_t value)
{
    putLE<std::int64_t>(out, value);
}
inline void putF32LE(Bytes& out, float value)
{
    putLE<float>(out, value);
}
inline void putF64LE(Bytes& out, double value)
{
    putLE<double>(out, value);
}
inline void putZeros(Bytes& out, std::size_t count)
{
    out.resize(out.size() + count);
}

inline void putBytes(Bytes& out, ByteSpan bytes)
{
    if (bytes.empty())
        return;
    const auto at = out.size();
    out.resize(at + bytes.size());
    std::memcpy(out.data() + at, bytes.data(), bytes.size());
}

/// Appends the characters alone, with neither a length nor a terminator.
inline void putText(Bytes& out, std::string_view text)
{
    putBytes(out, asBytes(text));
}

/// Appends zeros until the size is a multiple of `alignment`.
inline void padTo(Bytes& out, std::size_t alignment)
{
    putZeros(out, (alignment - out.size() % alignment) % alignment);
}

} // namespace bt6::fmt
