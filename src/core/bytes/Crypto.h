#pragma once

#include "core/bytes/Bytes.h"

#include <array>
#include <memory>

/// Unkeyed BLAKE2b (RFC 7693) and Ed25519 (RFC 8032). Any thread.
namespace bt6::fmt {

using Digest128 = std::array<std::uint8_t, 16>;
using Digest256 = std::array<std::uint8_t, 32>;
using PublicKey = std::array<std::uint8_t, 32>;
using SecretSeed = std::array<std::uint8_t, 32>;
using Signature = std::array<std::uint8_t, 64>;

Digest128 blake2b128(ByteSpan bytes) noexcept;
Digest256 blake2b256(ByteSpan bytes) noexcept;

/// `blake2b128` of a message that arrives in pieces.
class Blake2b128Stream {
public:
    Blake2b128Stream();
    ~Blake2b128Stream();

    void update(ByteSpan bytes) noexcept;

    /// Leaves the stream spent.
    Digest128 finish() noexcept;

private:
    struct State;
    std::unique_ptr<State> state;
};

bool ed25519Verify(ByteSpan message, const PublicKey& key, const Signature& signature) noexcept;

/// The publisher's side of a signature.
PublicKey ed25519PublicKey(const SecretSeed& seed) noexcept;
Signature ed25519Sign(ByteSpan message, const SecretSeed& seed) noexcept;

} // namespace bt6::fmt
