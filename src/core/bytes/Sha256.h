#pragma once

#include "core/bytes/Crypto.h"

namespace bt6::crypto {

/// SHA-256 (FIPS 180-4) of one message that arrives in pieces.
class Sha256 {
public:
    void update(fmt::ByteSpan bytes) noexcept;

    /// Leaves the context spent.
    fmt::Digest256 finish() noexcept;

private:
    static constexpr std::size_t blockBytes = 64;

    void compress() noexcept;

    std::array<std::uint32_t, 8> state{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                       0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    std::uint64_t totalBytes = 0;
    std::array<std::uint8_t, blockBytes> block{};
    std::size_t blockFill = 0;
};

} // namespace bt6::crypto
