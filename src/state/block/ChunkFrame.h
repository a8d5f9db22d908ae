#pragma once

#include "core/bytes/ByteCursor.h"
#include "core/bytes/ReadStatus.h"
#include "state/block/PagedBytes.h"

/// The frame around every chunk of saved state: tag, version, length, padded payload, CRC-32C.
namespace bt6::state {

inline constexpr std::size_t chunkAlignment = 16;
inline constexpr std::size_t chunkHeaderBytes = 24;
inline constexpr std::size_t chunkFrameBytes = chunkHeaderBytes + sizeof(std::uint32_t);

/// Views into the bytes that a chunk was read from.
struct Chunk {
    std::uint32_t tag = 0;
    fmt::ByteSpan payload; ///< With its padding.
    fmt::ByteSpan framed;
};

fmt::Bytes frameChunk(std::uint32_t tag, fmt::ByteSpan payload);

/// Puts the framed chunk at the end of `out`.
void appendChunk(PagedBytes& out, std::uint32_t tag, fmt::ByteSpan payload);

/// Checks the chunk at the start of `bytes`.
fmt::ReadStatus readChunk(fmt::ByteSpan bytes, Chunk& chunk);

/// Puts the header of a whole block before its chunks: magic, version, length.
fmt::Bytes frameBlock(std::uint32_t version, fmt::ByteSpan chunks);

/// Starts a block whose chunks are appended to it after; `closeBlock` then gives the header their length.
PagedBytes openBlock(std::uint32_t version);
void closeBlock(PagedBytes& block);

/// Checks that header and gives the chunks behind it.
fmt::ReadStatus readBlock(fmt::ByteSpan block, std::uint32_t knownVersion, fmt::ByteSpan& chunks);

/// The tag's letters, with "?" for what cannot be printed.
std::string chunkTagText(std::uint32_t tag);

} // namespace bt6::state
