/*
 * Converts between raw bytes and framed chunks with little-endian fields. frameChunk is the
 * checked way in: it validates the header at an offset, then the payload limit and the room, and
 * hands over to frameKnownChunk, which checks nothing. appendChunk writes a chunk and frames the
 * result with that same function. A FramedChunk owns no payload, so the buffer must stay in place
 * while it is used.
 */
#include "format/container/Chunk.h"

#include "core/bytes/Crc32c.h"
#include "format/Failure.h"

namespace bt6::fmt {

bool FramedChunk::crcMatches() const
{
    return crc32c::of(covered) == storedCrc;
}

Result<ChunkHeader> parseChunkHeader(ByteSpan bytes)
{
    ByteCursor in{bytes};
    const ChunkHeader header = takeChunkHeader(in);
    if (!in.ok())
        return failure(ErrorCode::ChunkTruncated, "chunk header shorter than 24 bytes");
    if (const std::uint32_t unknown = header.flags & ~criticalChunkFlag)
        return failure(ErrorCode::UnknownChunkFlag, "chunk '", header.type, "' carries unknown flag bits 0x",
                       Hex{unknown});
    return header;
}

ChunkHeader takeChunkHeader(ByteCursor& in)
{
    // Braced initialisers run left to right, so the reads follow the stored order: 4 + 4 + 8 + 8 =
    // 24 bytes.
    return {.type = ChunkType{in.u32()}, .flags = in.u32(), .payload_length = in.u64(), .uid = in.u64()};
}

void appendChunkHeader(Bytes& out, const ChunkHeader& header)
{
    putU32LE(out, static_cast<std::uint32_t>(header.type));
    putU32LE(out, header.flags);
    putU64LE(out, header.payload_length);
    putU64LE(out, header.uid);
}

Result<ChunkHeader> readChunkHeaderAt(ByteSpan buffer, std::uint64_t offset)
{
    if (offset > buffer.size() || buffer.size() - offset < chunkHeaderBytes)
        return failure(ErrorCode::ChunkTruncated, "no room for a 24-byte chunk header at offset ", offset, " of ",
                       buffer.size(), " bytes");
    BT6_TRY_VALUE(header, parseChunkHeader(buffer.subspan(offset)));
    // Offset 0 asks whether the span alone fits 64 bits. This has to come before the next test,
    // whose message prints span().
    if (!chunkEndFits(0, header.payload_length))
        return failure(ErrorCode::LengthOverflow, "chunk '", header.type, "' declares length ", header.payload_length,
                       "; its framed span would exceed 2^64 bytes");
    if (!chunkEndFits(offset, header.payload_length))
        return failure(ErrorCode::LengthOverflow, "chunk '", header.type, "' spans ", header.span(),
                       " bytes at offset ", offset, "; the end would exceed 2^64");
    return header;
}

Result<FramedChunk> frameChunk(ByteSpan buffer, std::uint64_t offset, std::uint64_t payloadLimit, ErrorCode limitCode)
{
    BT6_TRY_VALUE(header, readChunkHeaderAt(buffer, offset));
    if (header.payload_length > payloadLimit)
        return failure(limitCode, "chunk '", header.type, "' declares a ", header.payload_length,
                       "-byte payload; the current limit is ", payloadLimit, " bytes");
    // The sum cannot wrap, as readChunkHeaderAt has tested it. Padding is not demanded: a 4-byte
    // payload at offset 0 needs 32 bytes.
    if (offset + header.span() > buffer.size())
        return failure(ErrorCode::ChunkTruncated, "chunk '", header.type, "' spans ", header.span(),
                       " bytes at offset ", offset, "; only ", buffer.size(), " bytes are present");
    return frameKnownChunk(header, buffer.subspan(offset));
}

FramedChunk frameKnownChunk(const ChunkHeader& header, ByteSpan bytes)
{
    // The caller must have made sure that header, payload and the four checksum bytes are all
    // present.
    const ByteSpan covered = bytes.first(chunkHeaderBytes + header.payload_length);
    return {header, covered, readU32(bytes.data() + covered.size())};
}

FramedChunk appendChunk(Bytes& out, ChunkType type, std::uint32_t flags, std::uint64_t uid, ByteSpan payload)
{
    const ChunkHeader header{type, flags, payload.size(), uid};
    const std::size_t start = out.size();
    // May move the buffer, so `payload` must not point into `out`, and earlier views of it become
    // invalid.
    out.reserve(alignChunk(start + header.span()));
    appendChunkHeader(out, header);
    putBytes(out, payload);
    // Starts at this chunk, leaving out whatever `out` held before. The padding follows later and
    // is not covered: a 5-byte payload has a span of 33 and, from offset 0, is padded to 48.
    putU32LE(out, crc32c::of(ByteSpan{out}.subspan(start)));
    padTo(out, chunkAlignment);
    return frameKnownChunk(header, ByteSpan{out}.subspan(start));
}

} // namespace bt6::fmt
