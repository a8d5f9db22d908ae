#pragma once

#include "core/Result.h"
#include "core/bytes/Crypto.h"
#include "format/cbor/MetaEntry.h"

#include <optional>
#include <string>

namespace bt6::fmt {

/// What a converted set keeps of its legacy file: the LGCY chunk.
struct Lgcy {
    Bytes legacy_version; ///< The 8-byte version tag.
    Bytes legacy_header;  ///< The file up to the audio of its first sample.
    std::optional<Digest128> source_file_blake2b128;
    std::vector<std::string> legacy_warnings;
    MetaEntries extras;

    bool operator==(const Lgcy&) const = default;
};

Bytes encodeLgcy(const Lgcy& origin);
Result<Lgcy> decodeLgcy(ByteSpan payload);

} // namespace bt6::fmt
