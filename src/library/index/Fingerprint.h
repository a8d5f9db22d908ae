#pragma once

#include "core/Result.h"
#include "core/bytes/Crypto.h"

// Not the audio thread.
namespace bt6::lib {

/// Tells files apart by their content, wherever they lie.
using Fingerprint = fmt::Digest128;

/// How much of a file goes into its fingerprint, besides its size.
inline constexpr std::int64_t fingerprintedBytes = 65536;

fmt::Result<Fingerprint> fileFingerprint(const std::string& path);

/// The same, read again only when the file's size or time has changed.
std::optional<Fingerprint> cachedFingerprint(const std::string& path);

} // namespace bt6::lib
