#pragma once

#include "core/bytes/Bytes.h"

namespace bt6::state {

/// What a newer program added to a chunk. It is written back as it came, so a session survives a visit to this one.
struct ChunkExtension {
    std::uint16_t minorVersion = 0;
    fmt::Bytes tail; ///< The bytes after the fields that we know, padding included.

    bool operator==(const ChunkExtension&) const = default;
};

} // namespace bt6::state
