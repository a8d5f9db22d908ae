#pragma once

#include "core/bytes/Bytes.h"

#include <algorithm>
#include <array>
#include <string>

namespace bt6::fmt {

/// Reads little-endian fields from bytes that it does not own.
///
/// A read past the end yields zero, leaves the position alone and fails the cursor for good, so a reader takes a
/// whole group of fields and tests `ok()` once.
class ByteCursor {
public:
    explicit ByteCursor(ByteSpan input) noexcept : data(input) {}

    bool ok() const noexcept { return intact; }
    std::size_t position() const noexcept { return pos; }
    std::size_t remaining() const noexcept { return intact ? data.size() - pos : 0; }

    ByteSpan bytes(std::uint64_t count) noexcept
    {
        if (!intact || count > remaining()) {
            intact = false;
            return {};
        }
        pos += count;
        return data.subspan(pos - count, count);
    }

    void skip(std::uint64_t count) noexcept { bytes(count); }
    std::string text(std::uint64_t length) { return std::string(asText(bytes(length))); }

    /// A field of fixed width, such as a digest.
    template <std::size_t size>
    std::array<std::uint8_t, size> array() noexcept
    {
        std::array<std::uint8_t, size> field{};
        std::ranges::copy(bytes(size), field.begin());
        return field;
    }

    template <Number T>
    T read() noexcept
    {
        const auto field = bytes(sizeof(T));
        return field.empty() ? T{} : readLE<T>(field.data());
    }

    std::uint8_t u8() noexcept { return read<std::uint8_t>(); }
    std::uint16_t u16() noexcept { return read<std::uint16_t>(); }
    std::uint32_t u32() noexcept { return read<std::uint32_t>(); }
    std::uint64_t u64() noexcept { return read<std::uint64_t>(); }
    std::int16_t i16() noexcept { return read<std::int16_t>(); }
    std::int32_t i32() noexcept { return read<std::int32_t>(); }
    std::int64_t i64() noexcept { return read<std::int64_t>(); }
    float f32() noexcept { return read<float>(); }
    double f64() noexcept { return read<double>(); }

private:
    ByteSpan data;
    std::size_t pos = 0;
    bool intact = true;
};

} // namespace bt6::fmt
