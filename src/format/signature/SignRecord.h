#pragma once

#include "core/Result.h"
#include "core/bytes/Crypto.h"

namespace bt6::fmt {

constexpr std::uint64_t supportedSignatureVersion = 1;

/// A publisher's signature over a file: the SIGN chunk.
struct SignRecord {
    std::uint64_t sig_version = supportedSignatureVersion;
    std::string publisher_id;
    Bytes records; ///< The coverage as it was signed.
    Signature signature{};
    std::uint64_t signed_at = 0; ///< Unix seconds.
};

/// The bytes between directory and footer: one SIGN chunk, then zeros.
Result<SignRecord> parseSignatureSlot(ByteSpan slot);
Result<SignRecord> parseSignPayload(ByteSpan payload);

/// What the publisher's key signs.
Bytes signedMessage(ByteSpan coverage, std::uint64_t signedAt);

} // namespace bt6::fmt
