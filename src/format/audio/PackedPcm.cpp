/*
 * Converts between packed little-endian PCM and arrays of floats or 32-bit integers. Reading sends
 * each value through `signedAt` and then a converter chosen by bit depth; writing peels the bytes
 * off each integer, lowest first. Both directions work by shifts, so the byte order of the host
 * does not matter.
 */
#include "format/audio/PackedPcm.h"

#include <algorithm>
#include <bit>

namespace bt6::fmt {
namespace {

// Makes 32767 exactly 1.0, which puts -32768 slightly below -1.0.
constexpr float fullScale16 = 32767.0f;
constexpr float step24 = 0x1p-23f;

template <std::size_t width>
std::int32_t signedAt(const std::uint8_t* bytes)
{
    // The bytes go to the top of the word so that the signed shift back down copies the sign. The
    // 24-bit bytes FF FF FF become 0xFFFFFF00, then -1. At width 4 nothing is shifted out, so
    // float bits survive unchanged.
    constexpr std::size_t spareBits = 32 - 8 * width;
    std::uint32_t word = 0;
    for (std::size_t byte = 0; byte < width; ++byte)
        word |= std::uint32_t{bytes[byte]} << (spareBits + 8 * byte);
    return static_cast<std::int32_t>(word) >> spareBits;
}

/// Returns how many values `packed` held.
template <std::size_t width, class Value, class Convert>
std::size_t unpack(ByteSpan packed, std::span<Value> out, Convert convert)
{
    // A partial value at the end is dropped: 7 bytes at width 3 hold 2 values.
    const std::size_t count = std::min(out.size(), packed.size() / width);
    for (std::size_t i = 0; i < count; ++i)
        out[i] = convert(signedAt<width>(packed.data() + i * width));
    return count;
}

template <std::size_t width>
void pack(std::uint8_t* out, std::span<const std::int32_t* const> channels, std::size_t frames)
{
    for (std::size_t frame = 0; frame < frames; ++frame)
        for (const std::int32_t* channel : channels) {
            const std::int32_t value = channel[frame];
            for (std::size_t byte = 0; byte < width; ++byte)
                *out++ = static_cast<std::uint8_t>(value >> (8 * byte));
        }
}

} // namespace

void pcmToFloat(ByteSpan packed, int bits, std::span<float> out) noexcept
{
    std::size_t filled = 0;
    if (bits == 16)
        filled = unpack<2>(packed, out, [](std::int32_t value) { return static_cast<float>(value) / fullScale16; });
    else if (bits == 24)
        filled = unpack<3>(packed, out, [](std::int32_t value) { return static_cast<float>(value) * step24; });
    else if (bits == floatPcmBits)
        filled = unpack<4>(packed, out, [](std::int32_t value) { return std::bit_cast<float>(value); });
    std::ranges::fill(out.subspan(filled), 0.0f);
}

void unpackIntegers(ByteSpan packed, int bits, std::span<std::int32_t> out) noexcept
{
    // Every width but 16 is read as 24-bit, so callers check `bits` first.
    if (bits == 16)
        unpack<2>(packed, out, std::identity{});
    else
        unpack<3>(packed, out, std::identity{});
}

void appendPacked(Bytes& packed, std::span<const std::int32_t* const> channels, std::size_t frames, int bits)
{
    const std::size_t start = packed.size();
    packed.resize(start + packedBytes(frames, static_cast<int>(channels.size()), bits));
    if (bits == 16)
        pack<2>(packed.data() + start, channels, frames);
    else
        pack<3>(packed.data() + start, channels, frames);
}

} // namespace bt6::fmt
