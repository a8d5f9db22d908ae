/*
 * Builds and checks the two nested layers of saved state: a block header, and behind it chunks
 * that each carry their own length and checksum. A block is either framed in one go from finished
 * chunks, or opened, appended to and then closed. Reading copies nothing: `readBlock` and
 * `readChunk` return views, so the source bytes must outlive them.
 */
#include "state/block/ChunkFrame.h"

#include "core/bytes/Crc32c.h"

namespace bt6::state {
namespace {

constexpr std::uint32_t blockMagic = fmt::fourCc("BT6S");
constexpr std::size_t blockHeaderBytes = 16;
constexpr std::uint32_t frameVersion = 1;
constexpr std::size_t reservedBytes = 8;

// Where the numbers lie in a chunk's header and in a block's: both start with a tag or magic.
constexpr std::size_t versionOffset = 4;
constexpr std::size_t lengthOffset = 8;

// A payload of 20 bytes is padded to 32, so the checksum covers 24 + 32 = 56 bytes and the chunk
// takes 60. An empty payload gives a frame of 28 bytes.
template <class Out>
void putChunk(Out& out, std::uint32_t tag, fmt::ByteSpan payload)
{
    const auto paddedSize = (payload.size() + chunkAlignment - 1) / chunkAlignment * chunkAlignment;
    const auto start = out.size();
    const auto coveredBytes = chunkHeaderBytes + paddedSize;

    // Resizing zeroes the reserved bytes and the padding.
    out.resize(start + coveredBytes + sizeof(std::uint32_t));
    // Taken after the resize, which may move the storage.
    const auto at = out.data() + start;
    fmt::writeLE<std::uint32_t>(at, tag);
    fmt::writeLE<std::uint32_t>(at + versionOffset, frameVersion);
    fmt::writeLE<std::uint64_t>(at + lengthOffset, paddedSize);
    // An empty span may hold a null pointer, which `memcpy` must not be given even for zero bytes.
    if (!payload.empty())
        std::memcpy(at + chunkHeaderBytes, payload.data(), payload.size());
    // Comes last because it covers the header and the padding as well as the payload.
    fmt::writeLE<std::uint32_t>(at + coveredBytes, fmt::crc32c::of({at, coveredBytes}));
}

} // namespace

fmt::Bytes frameChunk(std::uint32_t tag, fmt::ByteSpan payload)
{
    fmt::Bytes out;
    putChunk(out, tag, payload);
    return out;
}

void appendChunk(PagedBytes& out, std::uint32_t tag, fmt::ByteSpan payload)
{
    putChunk(out, tag, payload);
}

// Sets `chunk` only when every check has passed.
fmt::ReadStatus readChunk(fmt::ByteSpan bytes, Chunk& chunk)
{
    using enum fmt::ReadCode;
    if (bytes.size() < chunkFrameBytes)
        return makeReadError(Truncated, "trailing bytes shorter than a chunk header");

    fmt::ByteCursor in(bytes);
    const auto tag = in.u32();
    in.skip(sizeof frameVersion);
    const auto length = in.u64();
    in.skip(reservedBytes);
    if (length % chunkAlignment != 0)
        return makeReadError(OutOfBounds, chunkTagText(tag) + ": payload length is not a multiple of 16");
    // The size test above keeps this subtraction from wrapping. Adding the frame to `length`
    // instead could overflow with a huge stored value.
    if (length > bytes.size() - chunkFrameBytes)
        return makeReadError(OutOfBounds, chunkTagText(tag) + ": length exceeds the payload");

    const auto payload = in.bytes(length);
    if (in.u32() != fmt::crc32c::of(bytes.first(chunkHeaderBytes + length)))
        return makeReadError(CrcMismatch, chunkTagText(tag) + ": crc32c mismatch");

    // The cursor now stands behind the checksum, so `framed` is the whole chunk and its size is
    // the distance to the next one.
    chunk = {tag, payload, bytes.first(in.position())};
    return {};
}

fmt::Bytes frameBlock(std::uint32_t version, fmt::ByteSpan chunks)
{
    fmt::Bytes out;
    out.reserve(blockHeaderBytes + chunks.size());
    fmt::putU32LE(out, blockMagic);
    fmt::putU32LE(out, version);
    fmt::putU64LE(out, chunks.size());
    fmt::putBytes(out, chunks);
    return out;
}

// The length field is not valid until `closeBlock` has run.
PagedBytes openBlock(std::uint32_t version)
{
    PagedBytes block(blockHeaderBytes);
    fmt::writeLE<std::uint32_t>(block.data(), blockMagic);
    fmt::writeLE<std::uint32_t>(block.data() + versionOffset, version);
    return block;
}

void closeBlock(PagedBytes& block)
{
    // The length counts the chunks alone, without the 16 header bytes.
    fmt::writeLE<std::uint64_t>(block.data() + lengthOffset, block.size() - blockHeaderBytes);
}

fmt::ReadStatus readBlock(fmt::ByteSpan block, std::uint32_t knownVersion, fmt::ByteSpan& chunks)
{
    using enum fmt::ReadCode;
    if (block.size() < blockHeaderBytes)
        return makeReadError(HeaderTooShort, "state shorter than its header");

    fmt::ByteCursor in(block);
    if (in.u32() != blockMagic)
        return makeReadError(WrongMagic, "not a BT6S state block");
    if (const auto version = in.u32(); version != knownVersion)
        return makeReadError(UnsupportedVersion, "BT6S version " + std::to_string(version));
    // The cursor fails when the stated length is more than the block holds. Bytes beyond that
    // length are not passed on.
    chunks = in.bytes(in.u64());
    return in.ok() ? fmt::ReadStatus() : makeReadError(OutOfBounds, "payload length exceeds the block");
}

std::string chunkTagText(std::uint32_t tag)
{
    std::string text;
    // Goes from the lowest byte up, which is the order in which the little-endian tag is stored.
    for (int shift = 0; shift < 32; shift += 8) {
        const auto letter = static_cast<char>(tag >> shift);
        text += letter >= ' ' && letter <= '~' ? letter : '?';
    }
    return text;
}

} // namespace bt6::state
