#pragma once

#include "core/Result.h"
#include "core/bytes/ByteCursor.h"
#include "core/bytes/Crypto.h"
#include "format/container/ChunkType.h"

// A chunk is a header, a payload, a CRC-32C of both, and zeros up to the next multiple of 16.
namespace bt6::fmt {

constexpr std::uint64_t chunkHeaderBytes = 24;
constexpr std::uint64_t chunkFramingBytes = chunkHeaderBytes + sizeof(std::uint32_t);
constexpr std::uint64_t chunkAlignment = 16;

constexpr std::uint64_t alignChunk(std::uint64_t offset)
{
    return (offset + chunkAlignment - 1) / chunkAlignment * chunkAlignment;
}

/// Whether `offset + payloadLength + chunkFramingBytes` fits 64 bits.
constexpr bool chunkEndFits(std::uint64_t offset, std::uint64_t payloadLength)
{
    constexpr std::uint64_t room = UINT64_MAX - chunkFramingBytes;
    return payloadLength <= room && offset <= room - payloadLength;
}

struct ChunkHeader {
    ChunkType type = ChunkType::MTAD;
    std::uint32_t flags = 0;
    std::uint64_t payload_length = 0;
    std::uint64_t uid = 0; ///< 0 for a chunk that a file holds only once.

    /// Header, payload and checksum, without the padding.
    std::uint64_t span() const { return payload_length + chunkFramingBytes; }

    bool operator==(const ChunkHeader&) const = default;
};

/// A chunk inside somebody else's buffer.
struct FramedChunk : ChunkHeader {
    ByteSpan covered; ///< Header and payload: what checksum and content hash are taken over.
    std::uint32_t storedCrc = 0;

    ByteSpan payload() const { return covered.subspan(chunkHeaderBytes); }
    bool crcMatches() const;
    Digest128 contentHash() const { return blake2b128(covered); }
};

Result<ChunkHeader> parseChunkHeader(ByteSpan bytes);

/// The fields alone, unjudged.
ChunkHeader takeChunkHeader(ByteCursor& in);
void appendChunkHeader(Bytes& out, const ChunkHeader& header);

/// The header at `offset`, whose chunk is sure to end within 64 bits.
Result<ChunkHeader> readChunkHeaderAt(ByteSpan buffer, std::uint64_t offset);

/// The chunk at `offset`. A payload over `payloadLimit` fails with `limitCode`. The checksum is not judged.
Result<FramedChunk> frameChunk(ByteSpan buffer, std::uint64_t offset, std::uint64_t payloadLimit, ErrorCode limitCode);

/// The chunk at the start of `bytes`, which are known to hold all of it.
FramedChunk frameKnownChunk(const ChunkHeader& header, ByteSpan bytes);

/// Appends a chunk with its padding. The result views `out` until that changes.
FramedChunk appendChunk(Bytes& out, ChunkType type, std::uint32_t flags, std::uint64_t uid, ByteSpan payload);

} // namespace bt6::fmt
