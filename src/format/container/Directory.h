#pragma once

#include "format/Qub6ReaderPolicy.h"
#include "format/container/Chunk.h"

#include <span>
#include <vector>

namespace bt6::fmt {

/// Where a chunk lies and what it must hold.
struct DirEntry : ChunkHeader {
    std::uint64_t offset = 0; ///< Of the chunk's header.
    std::uint32_t crc32c = 0;
    Digest128 content_hash{};

    static DirEntry describe(const FramedChunk& chunk, std::uint64_t offset);

    const ChunkHeader& header() const { return *this; }
    std::uint64_t payloadOffset() const { return offset + chunkHeaderBytes; }

    bool operator==(const DirEntry&) const = default;
};

/// An entry of an open file's directory.
using ChunkRef = DirEntry;

Result<Unit> checkContentHash(const FramedChunk& content, const DirEntry& entry);

/// The chunks of a file in file order: inside the chunk region, apart from each other, no (type, uid) twice.
class Directory {
public:
    static Result<Directory> validate(std::vector<DirEntry> entries, std::uint64_t fileBytes);

    std::span<const DirEntry> entries() const { return inFileOrder; }

    /// Null when there is no such chunk.
    const DirEntry* find(ChunkType type, std::uint64_t uid = 0) const;

private:
    std::pair<ChunkType, std::uint64_t> keyAt(std::uint32_t position) const;

    std::vector<DirEntry> inFileOrder;
    std::vector<std::uint32_t> index; ///< Positions in `inFileOrder`, sorted by type and uid.
};

Bytes encodeDirectory(std::span<const DirEntry> entries);
Result<Directory> decodeDirectory(ByteSpan payload, std::uint64_t fileBytes, const Qub6ReaderPolicy& policy);

/// Refuses a directory chunk of `length` bytes that the policy does not allow to be read.
Result<Unit> checkDirectoryLength(std::uint64_t length, const Qub6ReaderPolicy& policy);

/// The directory of entries that were rebuilt from the chunks themselves.
Result<Directory> directoryFromScan(std::vector<DirEntry> entries, std::uint64_t fileBytes,
                                    const Qub6ReaderPolicy& policy);

} // namespace bt6::fmt
