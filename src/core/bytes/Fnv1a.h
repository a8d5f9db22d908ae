#pragma once

#include "core/bytes/Bytes.h"

namespace bt6::core {

/// FNV-1a over the little-endian bytes of what is added: a cheap fingerprint of content, not a checksum.
template <typename Word, Word offsetBasis, Word prime>
class Fnv1a {
public:
    Fnv1a() = default;

    /// Goes on from an earlier `value()`.
    explicit Fnv1a(Word earlier) noexcept : hash(earlier) {}

    Fnv1a& addBytes(fmt::ByteSpan bytes) noexcept
    {
        for (const auto byte : bytes)
            hash = (hash ^ byte) * prime;
        return *this;
    }

    Fnv1a& addText(std::string_view text) noexcept { return addBytes(fmt::asBytes(text)); }

    template <fmt::Number T>
    Fnv1a& add(T number) noexcept
    {
        return addBytes({reinterpret_cast<const std::uint8_t*>(&number), sizeof number});
    }

    Word value() const noexcept { return hash; }

private:
    Word hash = offsetBasis;
};

using Fnv1a32 = Fnv1a<std::uint32_t, 0x811c9dc5, 16777619>;
using Fnv1a64 = Fnv1a<std::uint64_t, 0xcbf29ce484222325, 0x100000001b3>;

} // namespace bt6::core
