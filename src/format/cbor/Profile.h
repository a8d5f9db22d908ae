#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

/// The one canonical form of CBOR (RFC 8949) that all metadata uses, so that equal values hash equally: shortest
/// heads and floats, definite lengths, unsigned ascending map keys, no tags, no simple values but the booleans.
namespace bt6::fmt::cbor {

constexpr std::size_t maxDepth = 4;

/// The top three bits of an item's first byte.
enum class Major : std::uint8_t {
    Unsigned = 0x00,
    Negative = 0x20,
    ByteString = 0x40,
    Text = 0x60,
    Array = 0x80,
    Map = 0xA0,
    Tag = 0xC0,
    Simple = 0xE0,
};

/// The low five bits of an item's first byte. Values below `oneByte` are the argument itself.
namespace info {
constexpr std::uint8_t mask = 0x1F;
constexpr std::uint8_t simpleFalse = 20;
constexpr std::uint8_t simpleTrue = 21;
constexpr std::uint8_t oneByte = 24;
constexpr std::uint8_t twoBytes = 25;
constexpr std::uint8_t fourBytes = 26;
constexpr std::uint8_t eightBytes = 27;
constexpr std::uint8_t indefinite = 31;
} // namespace info

/// The additional information of the shortest head that holds `argument`.
std::uint8_t shortestInfo(std::uint64_t argument);

/// How many bytes of argument follow a first byte with this additional information (at most `eightBytes`).
std::size_t argumentBytes(std::uint8_t additional);

constexpr std::uint16_t canonicalNan = 0x7E00;

/// The half-precision bits of `value`, when they hold it exactly. Not for NaN.
std::optional<std::uint16_t> exactHalf(double value);

/// `value` in single precision, when that holds it exactly. Not for NaN.
std::optional<float> exactSingle(double value);

double halfToDouble(std::uint16_t bits);

} // namespace bt6::fmt::cbor
