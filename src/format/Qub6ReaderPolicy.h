#pragma once

#include "core/bytes/Crypto.h"

#include <cstdint>
#include <optional>

namespace bt6::fmt {

constexpr std::uint64_t mebibyte = 1024 * 1024;

/// The limits that keep a damaged or hostile file from making a reader allocate or read without end.
struct Qub6ReaderPolicy {
    std::uint64_t maxDirectoryEntries = 1'000'000;
    std::uint64_t maxDirectoryBytes = 64 * mebibyte;
    bool acceptBadSignature = false;                 ///< Open a set whose signature fails, marked as modified.
    std::optional<PublicKey> trustRoot;              ///< Stands in for `publisherRootKey()`.
    std::uint64_t maxMetadataBytes = 256 * mebibyte; ///< All chunks but the audio, together.
    std::uint64_t maxSignatureSlotBytes = 64 * mebibyte;
    std::uint64_t maxRecoveryScanBytes = 256 * mebibyte;
    std::uint64_t maxChunkReadBytes = 513 * mebibyte;
};

} // namespace bt6::fmt
