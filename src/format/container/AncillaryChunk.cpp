/*
 * Reads one metadata chunk through its directory entry and returns a copy of the payload once
 * entry, header, checksum and content hash agree. The checks on the entry alone come first, so
 * size and position are settled before the file is read.
 */
#include "format/container/AncillaryChunk.h"

#include "format/Failure.h"
#include "format/container/FileRange.h"

namespace bt6::fmt {
namespace {

Result<Unit> checkEntry(const DirEntry& entry, std::uint64_t fileBytes)
{
    if (entry.payload_length > maxAncillaryBytes)
        return failure(ErrorCode::ModelInvalid, "ancillary metadata bytes ", entry.payload_length, "; limit ",
                       maxAncillaryBytes);
    if (entry.flags != 0 || defaultChunkFlags(entry.type) == criticalChunkFlag)
        return failure(ErrorCode::ModelInvalid, "metadata range is not plaintext ancillary");
    // The first test keeps the subtraction from wrapping, and span() cannot wrap because the
    // payload length was capped above.
    if (entry.offset > fileBytes || fileBytes - entry.offset < entry.span())
        return failure(ErrorCode::ChunkTruncated, "ancillary metadata range outside file");
    return Unit{};
}

} // namespace

Result<AncillaryChunk> readAncillaryChunk(const fs::ReadDescriptor& file, const DirEntry& entry,
                                          std::uint64_t fileBytes)
{
    BT6_TRY(checkEntry(entry, fileBytes));
    BT6_TRY_VALUE(bytes, readRange(file, entry.offset, entry.span(), "ancillary metadata read failed"));
    BT6_TRY_VALUE(chunk, frameChunk(bytes, 0, maxAncillaryBytes, ErrorCode::ModelInvalid));
    if (chunk != entry.header())
        return failure(ErrorCode::ChunkHeaderDirMismatch, "ancillary metadata differs from directory");
    // Agreement with the directory says nothing about the payload bytes, so the checksum is also
    // computed afresh.
    if (chunk.storedCrc != entry.crc32c || !chunk.crcMatches())
        return failure(ErrorCode::ChunkCrcMismatch, "ancillary metadata checksum mismatch");
    if (chunk.contentHash() != entry.content_hash)
        return failure(ErrorCode::ChunkHashMismatch, "ancillary metadata hash mismatch");
    // The chunk only views the local read buffer, so the payload has to be copied out.
    return AncillaryChunk{Bytes(chunk.payload().begin(), chunk.payload().end()), entry.payloadOffset(), bytes.size()};
}

} // namespace bt6::fmt
