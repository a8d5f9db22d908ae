/*
 * Wraps the map payload in a checksummed chunk and the chunk in a block, and undoes both. The
 * chunk reader goes from the frame inwards: size, tag, length, checksum, and the payload is parsed
 * only when these agree.
 */
#include "map/format/MapBlock.h"

#include "core/bytes/Crc32c.h"
#include "state/block/ChunkFrame.h"

namespace bt6::map {
namespace {

constexpr std::uint32_t blockVersion = 1;
constexpr std::uint32_t chunkTag = fmt::fourCc("HMAP");
constexpr std::size_t chunkLengthOffset = 8;

} // namespace

fmt::Bytes writeHmapChunk(const HitMap& trackMap, const CoverageLanes& trackCoverage,
                          const SignalFingerprint& fingerprint, const HitMap& kitMap, const CoverageLanes& kitCoverage)
{
    return state::frameChunk(chunkTag, writeMapPayload(trackMap, trackCoverage, fingerprint, kitMap, kitCoverage));
}

// The frame is that of every state chunk, but its errors have codes and words of their own.
fmt::ReadStatus readHmapChunk(fmt::ByteSpan chunk, MapState& state)
{
    if (chunk.size() < state::chunkFrameBytes)
        return makeReadError(readCode::tooShort, "chunk shorter than header + crc");
    if (fmt::readU32(chunk.data()) != chunkTag)
        return makeReadError(readCode::invalidContent, "chunk type is not HMAP");

    const auto length = fmt::readU64(chunk.data() + chunkLengthOffset);
    if (length % state::chunkAlignment != 0)
        return makeReadError(readCode::inconsistentLength, "payload length is not a multiple of 16");
    // The size check above keeps this subtraction from wrapping. Adding the frame to a huge 64-bit
    // `length` instead could overflow and pass.
    if (length > chunk.size() - state::chunkFrameBytes)
        return makeReadError(readCode::inconsistentLength, "payload length exceeds the chunk");

    // The checksum covers the header as well as the payload and is stored right behind them, so
    // its place follows from `length`, not from the end of `chunk`.
    const auto covered = chunk.first(state::chunkHeaderBytes + length);
    if (fmt::readU32(chunk.data() + covered.size()) != fmt::crc32c::of(covered))
        return makeReadError(readCode::crcMismatch, "crc32c mismatch");
    return readMapPayload(covered.last(length), state);
}

fmt::Bytes writeMapBlock(fmt::ByteSpan chunk)
{
    return state::frameBlock(blockVersion, chunk);
}

// The chunk's checksum and payload are left to `readHmapChunk`.
fmt::ReadStatus readMapBlock(fmt::ByteSpan block, fmt::ByteSpan& chunk)
{
    return state::readBlock(block, blockVersion, chunk);
}

} // namespace bt6::map
