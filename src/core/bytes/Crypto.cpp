#include "core/bytes/Crypto.h"

#include <sodium.h>

namespace bt6::fmt {
namespace {

/// Lets the library choose its fastest code for this processor; everything used here also works when that fails.
void initialiseSodium() noexcept
{
    [[maybe_unused]] static const int status = sodium_init();
}

template <typename Digest>
Digest blake2b(ByteSpan bytes) noexcept
{
    initialiseSodium();
    Digest digest;
    crypto_generichash_blake2b(digest.data(), digest.size(), bytes.data(), bytes.size(), nullptr, 0);
    return digest;
}

struct KeyPair {
    explicit KeyPair(const SecretSeed& seed) noexcept
    {
        initialiseSodium();
        crypto_sign_ed25519_seed_keypair(publicKey.data(), secretKey.data(), seed.data());
    }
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

} // namespace bt6::fmt
