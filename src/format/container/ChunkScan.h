#pragma once

#include "format/container/Chunk.h"

namespace bt6::fmt {

/// A chunk that a scan met, viewed in the scanned bytes. Its checksum holds.
struct ScannedChunk : FramedChunk {
    std::uint64_t offset = 0;
};

/// Walks every chunk of a whole file, of whatever type. The walk must land exactly on the footer.
Result<std::vector<ScannedChunk>> scanChunks(ByteSpan file, std::uint64_t maxChunks);

} // namespace bt6::fmt
