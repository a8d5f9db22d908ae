/*
 * Collects little-endian values in a growing buffer that the state block then frames as a chunk.
 * It writes no tag, padding or checksum; these are added by the frame.
 */
#pragma once

#include "core/bytes/Bytes.h"
#include "state/block/PagedBytes.h"

#include <algorithm>
#include <limits>

namespace bt6::state {

/// Builds a chunk's payload; the counterpart of `PayloadReader`.
class PayloadWriter {
public:
    // The major goes out first although it is the second argument, because `readVersion` expects
    // that order.
    void version(std::uint16_t minor, std::uint16_t major = 1)
    {
        u16(major);
        u16(minor);
    }

    void u8(std::uint8_t value) { out.push_back(value); }
    void u16(std::uint16_t value) { put<std::uint16_t>(value); }
    void u32(std::uint32_t value) { put<std::uint32_t>(value); }
    void u64(std::uint64_t value) { put<std::uint64_t>(value); }
    void i32(std::int32_t value) { put<std::int32_t>(value); }
    void i64(std::int64_t value) { put<std::int64_t>(value); }
    void f32(float value) { put<float>(value); }
    void f64(double value) { put<double>(value); }
    void flag(bool value) { u8(value ? 1 : 0); }
    void bytes(fmt::ByteSpan values) { out.insert(out.end(), values.begin(), values.end()); }

    /// Writes how many items follow, as a `Count`, and returns them: the first ones when there are too many.
    template <typename Count>
    auto counted(const auto& items, std::size_t limit = std::numeric_limits<Count>::max())
    {
        // Callers must write the returned items and not the original list, or the count would not
        // match when the list was cut.
        const auto taken = std::span(items).first(std::min(std::size(items), limit));
        put<Count>(static_cast<Count>(taken.size()));
        return taken;
    }

    // Text beyond 65535 bytes is cut, so that its length fits the 16-bit count.
    void string(std::string_view text) { bytes(counted<std::uint16_t>(fmt::asBytes(text))); }
    void blob(fmt::ByteSpan values) { bytes(counted<std::uint32_t>(values)); }

    // A view into the buffer, which the next write may invalidate.
    fmt::ByteSpan payload() const noexcept { return out; }

private:
    // `type_identity_t` blocks deduction, so each caller has to name the stored width.
    template <fmt::Number T>
    void put(std::type_identity_t<T> value)
    {
        const auto at = out.size();
        out.resize(at + sizeof value);
        fmt::writeLE<T>(out.data() + at, value);
    }

    PagedBytes out;
};

} // namespace bt6::state
