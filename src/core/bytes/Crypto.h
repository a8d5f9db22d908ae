#pragma once

#include "core/bytes/Bytes.h"

#include <array>
#include <memory>

/// BLAKE2b (RFC 7693), Ed25519 (RFC 8032) and ChaCha20-Poly1305 (RFC 8439). Any thread.
namespace bt6::fmt {

using Digest128 = std::array<std::uint8_t, 16>;
using Digest256 = std::array<std::uint8_t, 32>;
using PublicKey = std::array<std::uint8_t, 32>;
using SecretSeed = std::array<std::uint8_t, 32>;
using Signature = std::array<std::uint8_t, 64>;

Digest128 blake2b128(ByteSpan bytes) noexcept;
Digest256 blake2b256(ByteSpan bytes) noexcept;

/// A digest of 1 to 64 bytes, as long as `digest`. The key may be empty.
void blake2bKeyed(std::span<std::uint8_t> digest, ByteSpan bytes, ByteSpan key) noexcept;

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

/// The publisher's side of a signature. The program only verifies; tests sign their sets with it.
PublicKey ed25519PublicKey(const SecretSeed& seed) noexcept;
Signature ed25519Sign(ByteSpan message, const SecretSeed& seed) noexcept;

/// Authenticated encryption of a series of messages with XChaCha20-Poly1305. The key changes after each message,
/// so they open only in the order in which they were sealed.
class RatchetCipher {
public:
    using Key = std::array<std::uint8_t, 32>;
    using Nonce = std::array<std::uint8_t, 24>;
    using Tag = std::array<std::uint8_t, 16>;

    RatchetCipher(const Key& key, const Nonce& nonce) noexcept;
    ~RatchetCipher();

    /// Both work in place. `additional` is authenticated, but not part of the message.
    Tag seal(std::span<std::uint8_t> message, ByteSpan additional) noexcept;
    bool open(std::span<std::uint8_t> message, const Tag& tag, ByteSpan additional) noexcept;

private:
    void ratchet() noexcept;

    Key messageKey;
    std::array<std::uint8_t, 12> messageNonce{};
};

/// Zeroes memory in a way that the compiler cannot leave out.
void wipe(void* data, std::size_t bytes) noexcept;

} // namespace bt6::fmt
