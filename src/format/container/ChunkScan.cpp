/*
 * Lists the chunks of a file from its bytes alone, without a directory. scanChunks starts behind
 * the superblock and alternates two steps: scanChunkAt frames and checks one chunk, then
 * skipPadding moves over the zeros to the next one. The first failure ends the walk and no partial
 * list is returned. The results view the scanned bytes, which must outlive them.
 */
#include "format/container/ChunkScan.h"

#include "format/Failure.h"
#include "format/container/Superblock.h"

#include <algorithm>

namespace bt6::fmt {
namespace {

Result<ScannedChunk> scanChunkAt(ByteSpan beforeFooter, std::uint64_t offset)
{
    const ByteSpan rest = beforeFooter.subspan(offset);
    if (rest.size() < chunkFramingBytes)
        return failure(ErrorCode::ChunkTruncated, "scan: ", rest.size(),
                       " stray bytes before the footer (need >= 28 for a chunk)");
    BT6_TRY_VALUE(header, parseChunkHeader(rest));
    // Comparing with the remaining room avoids a sum that a huge declared length could wrap, and
    // it meets the precondition of frameKnownChunk.
    if (const std::uint64_t room = rest.size() - chunkFramingBytes; header.payload_length > room)
        return failure(ErrorCode::ChunkTruncated, "scan: chunk '", header.type, "' at offset ", offset, " declares ",
                       header.payload_length, " payload bytes but only ", room, " remain");
    const FramedChunk chunk = frameKnownChunk(header, rest);
    if (!chunk.crcMatches())
        return failure(ErrorCode::ChunkCrcMismatch, "scan: chunk '", header.type, "' at offset ", offset,
                       " fails its crc32c");
    return ScannedChunk{chunk, offset};
}

/// Returns where the next chunk starts.
Result<std::uint64_t> skipPadding(ByteSpan beforeFooter, std::uint64_t chunkEnd)
{
    // A chunk of 33 bytes at offset 64 ends at 97, so bytes 97 to 111 must be zero and the next
    // chunk starts at 112. If that start lies beyond the footer's, the loop stops early and the
    // test after it fails.
    const std::uint64_t next = alignChunk(chunkEnd);
    for (std::uint64_t at = chunkEnd; at < std::min<std::uint64_t>(next, beforeFooter.size()); ++at)
        if (beforeFooter[at] != 0)
            return failure(ErrorCode::ChunkTruncated, "scan: nonzero padding byte at offset ", at);
    if (next > beforeFooter.size())
        return failure(ErrorCode::ChunkTruncated, "scan: chunk walk did not land on the footer");
    return next;
}

} // namespace

Result<std::vector<ScannedChunk>> scanChunks(ByteSpan file, std::uint64_t maxChunks)
{
    if (file.size() < minFileBytes)
        return failure(ErrorCode::DirectoryUnrecoverable, "file too small to scan");

    const ByteSpan beforeFooter = file.first(file.size() - footerBytes);
    std::vector<ScannedChunk> chunks;
    for (std::uint64_t offset = superblockBytes; offset < beforeFooter.size();) {
        // Tested only when more bytes follow, so a file with exactly `maxChunks` chunks passes.
        if (chunks.size() >= maxChunks)
            return failure(ErrorCode::DirPolicyEntries, "scan requires at least ", chunks.size() + 1,
                           " chunks; the current limit is ", maxChunks);
        BT6_TRY_VALUE(chunk, scanChunkAt(beforeFooter, offset));
        BT6_TRY_VALUE(next, skipPadding(beforeFooter, offset + chunk.span()));
        chunks.push_back(chunk);
        // Moves on by at least 32 bytes, the smallest span of 28 rounded up, so the loop ends.
        offset = next;
    }
    return chunks;
}

} // namespace bt6::fmt
