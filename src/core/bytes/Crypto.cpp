/*
 * Wraps libsodium for BLAKE2b hashes, Ed25519 signatures and an authenticated cipher that changes
 * its key after every message. One-shot calls and constructors initialise the library first; later
 * calls on a stream or cipher rely on its constructor having done so. The expanded signing key,
 * the cipher's message key and its keystream block are wiped after use.
 */
#include "core/bytes/Crypto.h"

#include <sodium.h>

#include <algorithm>

namespace bt6::fmt {
namespace {

/// Lets the library choose its fastest code for this processor; everything used here also works when that fails.
void initialiseSodium() noexcept
{
    // A function-local static is initialised once even when threads race, so later calls cost only
    // a check.
    [[maybe_unused]] static const int status = sodium_init();
}

template <typename Digest>
Digest blake2b(ByteSpan bytes) noexcept
{
    Digest digest;
    blake2bKeyed(digest, bytes, {});
    return digest;
}

struct KeyPair {
    explicit KeyPair(const SecretSeed& seed) noexcept
    {
        initialiseSodium();
        crypto_sign_ed25519_seed_keypair(publicKey.data(), secretKey.data(), seed.data());
    }
    // The compiler may not optimise sodium_memzero away, as it may a plain memset on a dying
    // object.
    ~KeyPair() { sodium_memzero(secretKey.data(), secretKey.size()); }

    PublicKey publicKey;
    std::array<std::uint8_t, crypto_sign_ed25519_SECRETKEYBYTES> secretKey;
};

} // namespace

Digest128 blake2b128(ByteSpan bytes) noexcept
{
    return blake2b<Digest128>(bytes);
}

Digest256 blake2b256(ByteSpan bytes) noexcept
{
    return blake2b<Digest256>(bytes);
}

// BLAKE2b takes digests of 1 to 64 bytes and keys of up to 64; an empty key means plain hashing.
// The digest length goes into the hash, so a short digest is not the beginning of a longer one.
void blake2bKeyed(std::span<std::uint8_t> digest, ByteSpan bytes, ByteSpan key) noexcept
{
    initialiseSodium();
    crypto_generichash_blake2b(digest.data(), digest.size(), bytes.data(), bytes.size(), key.data(), key.size());
}

struct Blake2b128Stream::State : crypto_generichash_blake2b_state {};

Blake2b128Stream::Blake2b128Stream() : state(std::make_unique<State>())
{
    initialiseSodium();
    crypto_generichash_blake2b_init(state.get(), nullptr, 0, sizeof(Digest128));
}

Blake2b128Stream::~Blake2b128Stream() = default;

void Blake2b128Stream::update(ByteSpan bytes) noexcept
{
    crypto_generichash_blake2b_update(state.get(), bytes.data(), bytes.size());
}

Digest128 Blake2b128Stream::finish() noexcept
{
    Digest128 digest;
    // Ends the stream; libsodium refuses a second final on the same state.
    crypto_generichash_blake2b_final(state.get(), digest.data(), digest.size());
    return digest;
}

bool ed25519Verify(ByteSpan message, const PublicKey& key, const Signature& signature) noexcept
{
    initialiseSodium();
    return crypto_sign_ed25519_verify_detached(signature.data(), message.data(), message.size(), key.data()) == 0;
}

PublicKey ed25519PublicKey(const SecretSeed& seed) noexcept
{
    return KeyPair(seed).publicKey;
}

Signature ed25519Sign(ByteSpan message, const SecretSeed& seed) noexcept
{
    const KeyPair keys(seed);
    Signature signature;
    crypto_sign_ed25519_detached(signature.data(), nullptr, message.data(), message.size(), keys.secretKey.data());
    return signature;
}

RatchetCipher::RatchetCipher(const Key& key, const Nonce& nonce) noexcept
{
    initialiseSodium();
    // HChaCha20 mixes the key with the nonce's first 16 bytes into the first message key. The rest
    // of the nonce goes to the end of messageNonce, which then stays the same for all messages.
    crypto_core_hchacha20(messageKey.data(), nonce.data(), key.data(), nullptr);
    std::copy_backward(nonce.begin() + crypto_core_hchacha20_INPUTBYTES, nonce.end(), messageNonce.end());
}

RatchetCipher::~RatchetCipher()
{
    wipe(messageKey.data(), messageKey.size());
}

RatchetCipher::Tag RatchetCipher::seal(std::span<std::uint8_t> message, ByteSpan additional) noexcept
{
    Tag tag;
    crypto_aead_chacha20poly1305_ietf_encrypt_detached(message.data(), tag.data(), nullptr, message.data(),
                                                       message.size(), additional.data(), additional.size(), nullptr,
                                                       messageNonce.data(), messageKey.data());
    // With a fixed nonce, two messages under one key would share a keystream. The receiver has to
    // open messages in the order they were sealed.
    ratchet();
    return tag;
}

bool RatchetCipher::open(std::span<std::uint8_t> message, const Tag& tag, ByteSpan additional) noexcept
{
    // The tag is checked before anything is decrypted. On a mismatch libsodium zeroes the message,
    // and the key stays as it was, so the next open still expects the same message.
    if (crypto_aead_chacha20poly1305_ietf_decrypt_detached(message.data(), nullptr, message.data(), message.size(),
                                                           tag.data(), additional.data(), additional.size(),
                                                           messageNonce.data(), messageKey.data()) != 0)
        return false;
    ratchet();
    return true;
}

// The first half of the keystream's first block keyed the message's tag; the unused second half is the next key.
void RatchetCipher::ratchet() noexcept
{
    std::array<std::uint8_t, 2 * sizeof(Key)> block;
    // The message was encrypted from the keystream's second block on, so this first block never
    // covered its bytes.
    crypto_stream_chacha20_ietf(block.data(), block.size(), messageNonce.data(), messageKey.data());
    std::copy(block.begin() + sizeof(Key), block.end(), messageKey.begin());
    wipe(block.data(), block.size());
}

void wipe(void* data, std::size_t bytes) noexcept
{
    sodium_memzero(data, bytes);
}

} // namespace bt6::fmt
