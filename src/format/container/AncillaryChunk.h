#pragma once

#include "format/container/Directory.h"
#include "platform/ReadDescriptor.h"

namespace bt6::fmt {

constexpr std::uint64_t maxAncillaryBytes = 16 * mebibyte;

struct AncillaryChunk {
    Bytes payload;
    std::uint64_t payloadOffset = 0; ///< In the file.
    std::uint64_t bytesRead = 0;
};

/// Reads and verifies one optional metadata chunk with a single read, touching nothing else of the file.
Result<AncillaryChunk> readAncillaryChunk(const fs::ReadDescriptor& file, const DirEntry& entry,
                                          std::uint64_t fileBytes);

} // namespace bt6::fmt
