#pragma once

#include "core/bytes/Bytes.h"

#include <algorithm>
#include <limits>

namespace bt6::state {

/// Builds a chunk's payload; the counterpart of `PayloadReader`.
class PayloadWriter {
public:
    void version(std::uint16_t minor, std::uint16_t major = 1)
    {
        u16(major);
        u16(minor);
    }

    void u8(std::uint8_t value) { fmt::putU8(out, value); }
    void u16(std::uint16_t value) { fmt::putU16LE(out, value); }
    void u32(std::uint32_t value) { fmt::putU32LE(out, value); }
    void u64(std::uint64_t value) { fmt::putU64LE(out, value); }
    void i32(std::int32_t value) { fmt::putI32LE(out, value); }
    void i64(std::int64_t value) { fmt::putI64LE(out, value); }
    void f32(float value) { fmt::putF32LE(out, value); }
    void f64(double value) { fmt::putF64LE(out, value); }
    void flag(bool value) { u8(value ? 1 : 0); }
    void bytes(fmt::ByteSpan values) { fmt::putBytes(out, values); }

    /// Writes how many items follow, as a `Count`, and returns them: the first ones when there are too many.
    template <typename Count>
    auto counted(const auto& items, std::size_t limit = std::numeric_limits<Count>::max())
    {
        const auto taken = std::span(items).first(std::min(std::size(items), limit));
        fmt::putLE<Count>(out, static_cast<Count>(taken.size()));
        return taken;
    }

    void string(std::string_view text) { bytes(counted<std::uint16_t>(fmt::asBytes(text))); }
    void blob(fmt::ByteSpan values) { bytes(counted<std::uint32_t>(values)); }

    const fmt::Bytes& payload() const noexcept { return out; }

private:
    fmt::Bytes out;
};

} // namespace bt6::state
