/*
 * Encodes, decodes and checks the list of a file's chunks, stored as a CBOR array with one
 * seven-element array per chunk. Entries decoded from a payload and entries gathered by a scan
 * both pass a count limit and then Directory::validate, which checks placement and unique keys.
 * The entries stay in file order, while a second vector of positions, sorted by type and uid,
 * serves lookups. Both vectors must change together.
 */
#include "format/container/Directory.h"

#include "format/cbor/ValueCodec.h"
#include "format/container/Superblock.h"

#include <numeric>

namespace bt6::fmt {
namespace {

constexpr std::uint64_t itemsPerEntry = 7;

Result<std::uint32_t> readWord(cbor::Reader& reader, const char* tooLarge)
{
    BT6_TRY_VALUE(value, reader.readUnsigned());
    // Tested before narrowing, since a value of 2^32 would otherwise turn into 0.
    if (value > UINT32_MAX)
        return failure(ErrorCode::ModelInvalid, tooLarge);
    return static_cast<std::uint32_t>(value);
}

Result<DirEntry> decodeDirEntry(cbor::Reader& reader)
{
    BT6_TRY_VALUE(items, reader.enterArray());
    if (items != itemsPerEntry)
        return failure(ErrorCode::ModelInvalid, "DIRC entry must be a 7-element array (got ", items, ")");
    // The reads follow the order of the writes in encodeDirEntry, which is not the member order:
    // uid comes second here but last in ChunkHeader.
    BT6_TRY_VALUE(type, readWord(reader, "DIRC entry type exceeds u32"));
    BT6_TRY_VALUE(uid, reader.readUnsigned());
    BT6_TRY_VALUE(offset, reader.readUnsigned());
    BT6_TRY_VALUE(length, reader.readUnsigned());
    BT6_TRY_VALUE(flags, readWord(reader, "DIRC entry flags exceed u32"));
    if ((flags & ~criticalChunkFlag) != 0)
        return failure(ErrorCode::UnknownChunkFlag, "DIRC entry for '", ChunkType{type}, "' carries unknown flag bits");
    BT6_TRY_VALUE(crc, readWord(reader, "DIRC entry crc32c exceeds u32"));
    BT6_TRY_VALUE(hash, cbor::asFixedBytes<sizeof(Digest128)>("DIRC entry hash").read(reader));
    // The inner braces fill the ChunkHeader base in its own order: type, flags, length, uid.
    return DirEntry{{ChunkType{type}, flags, length, uid}, offset, crc, hash};
}

Bytes encodeDirEntry(const DirEntry& entry)
{
    cbor::Writer writer;
    // The announced count must equal the number of writes below, and decodeDirEntry refuses any
    // other count.
    writer.beginArray(itemsPerEntry);
    writer.writeUnsigned(static_cast<std::uint32_t>(entry.type));
    writer.writeUnsigned(entry.uid);
    writer.writeUnsigned(entry.offset);
    writer.writeUnsigned(entry.payload_length);
    writer.writeUnsigned(entry.flags);
    writer.writeUnsigned(entry.crc32c);
    writer.writeBytes(entry.content_hash);
    return writer.take();
}

Result<Unit> checkBounds(const DirEntry& entry, std::uint64_t regionEnd)
{
    // Must come first, because span() and the end computed below could otherwise wrap and look as
    // if they were in bounds.
    if (!chunkEndFits(entry.offset, entry.payload_length))
        return failure(ErrorCode::LengthOverflow, "DIRC entry '", entry.type, "' uid ", entry.uid, ": offset ",
                       entry.offset, " + length ", entry.payload_length, " overflows 64-bit arithmetic");
    const std::uint64_t end = entry.offset + entry.span();
    // The end leaves out the padding: a 4-byte payload at offset 64 ends at 96.
    if (entry.offset < superblockBytes || end > regionEnd)
        return failure(ErrorCode::DirEntryOutOfBounds, "DIRC entry '", entry.type, "' uid ", entry.uid, " spans [",
                       entry.offset, ",", end, ") outside the chunk region [64,", regionEnd, ")");
    return Unit{};
}

// Expects both entries to have passed checkBounds, so that the previous end cannot wrap. Equal
// offsets get past the first test and fail as an overlap, since a span is at least 28 bytes. Gaps
// between chunks are accepted.
Result<Unit> checkFollows(const DirEntry& entry, const DirEntry& previous)
{
    if (entry.offset < previous.offset)
        return failure(ErrorCode::DirEntryUnsorted, "DIRC entries not sorted by ascending offset (offset ",
                       entry.offset, " after ", previous.offset, ")");
    if (const std::uint64_t previousEnd = previous.offset + previous.span(); entry.offset < previousEnd)
        return failure(ErrorCode::DirEntryOverlap, "DIRC entry at offset ", entry.offset,
                       " overlaps the previous chunk ending at ", previousEnd);
    return Unit{};
}

Result<Unit> checkPlacement(std::span<const DirEntry> entries, std::uint64_t fileBytes)
{
    // Guards the subtraction of the footer size in the loop.
    if (fileBytes < minFileBytes)
        return failure(ErrorCode::DirEntryOutOfBounds, "file too small for any chunk");
    for (std::size_t i = 0; i < entries.size(); ++i) {
        BT6_TRY(checkBounds(entries[i], fileBytes - footerBytes));
        if (i > 0)
            BT6_TRY(checkFollows(entries[i], entries[i - 1]));
        if (!isListedInDirectory(entries[i].type))
            return failure(ErrorCode::ModelInvalid, "DIRC must not list '", entries[i].type,
                           "' (SIGN and DIRC itself are excluded)");
    }
    return Unit{};
}

} // namespace

DirEntry DirEntry::describe(const FramedChunk& chunk, std::uint64_t offset)
{
    // The chunk is sliced to its header fields. The stored checksum is copied as found, so a
    // caller that needs it verified calls crcMatches first.
    return {chunk, offset, chunk.storedCrc, chunk.contentHash()};
}

Result<Unit> checkContentHash(const FramedChunk& content, const DirEntry& entry)
{
    // The hash covers the header as well, so a changed type, uid or length shows up here and not
    // just a changed payload.
    if (content.contentHash() != entry.content_hash)
        return failure(ErrorCode::ChunkHashMismatch, "chunk '", entry.type, "' uid ", entry.uid,
                       " fails its DIRC BLAKE2b-128 content hash");
    return Unit{};
}

Result<Directory> Directory::validate(std::vector<DirEntry> entries, std::uint64_t fileBytes)
{
    BT6_TRY(checkPlacement(entries, fileBytes));

    Directory directory;
    // Has to happen before the sort, whose key function reads the entries through keyAt.
    directory.inFileOrder = std::move(entries);
    directory.index.resize(directory.inFileOrder.size());
    // Starts as 0, 1, 2 and so on, and is then sorted by key. With AUDI uid 9 at position 0 and
    // AUDI uid 4 at position 1, the index becomes 1, 0. Positions, unlike pointers, stay valid
    // when the Directory is moved or copied.
    std::iota(directory.index.begin(), directory.index.end(), 0u);
    const auto key = [&](std::uint32_t position) { return directory.keyAt(position); };
    std::ranges::sort(directory.index, {}, key);

    // Sorting has put equal keys side by side, so comparing neighbours finds any duplicate.
    if (const auto twin = std::ranges::adjacent_find(directory.index, {}, key); twin != directory.index.end())
        return failure(ErrorCode::DirUidDuplicate, "duplicate (type, uid) in DIRC: '", key(*twin).first, "' uid ",
                       key(*twin).second);
    return directory;
}

const DirEntry* Directory::find(ChunkType type, std::uint64_t uid) const
{
    const std::pair wanted{type, uid};
    const auto found = std::ranges::lower_bound(index, wanted, {}, [this](std::uint32_t at) { return keyAt(at); });
    // lower_bound gives the first key that is not smaller, which may be a different one, hence the
    // comparison. The pointer leads into this Directory and is valid no longer than its entries
    // are.
    return found != index.end() && keyAt(*found) == wanted ? &inFileOrder[*found] : nullptr;
}

std::pair<ChunkType, std::uint64_t> Directory::keyAt(std::uint32_t position) const
{
    return {inFileOrder[position].type, inFileOrder[position].uid};
}

Bytes encodeDirectory(std::span<const DirEntry> entries)
{
    return cbor::encodeArray(entries, encodeDirEntry);
}

Result<Directory> decodeDirectory(ByteSpan payload, std::uint64_t fileBytes, const Qub6ReaderPolicy& policy)
{
    // The limit applies to the framed chunk, as in checkDirectoryLength: a limit of 1000 bytes
    // allows a payload of 972.
    if (payload.size() + chunkFramingBytes > policy.maxDirectoryBytes)
        return failure(ErrorCode::DirPolicyBytes, "directory payload requires ", payload.size(),
                       " bytes plus 28 framing bytes; the current limit is ", policy.maxDirectoryBytes, " bytes");
    cbor::Reader reader{payload};
    BT6_TRY_VALUE(count, reader.enterArray());
    if (count > policy.maxDirectoryEntries)
        return failure(ErrorCode::DirPolicyEntries, "this file declares ", count,
                       " directory entries; the current limit is ", policy.maxDirectoryEntries);

    // Grows with the entries really decoded, so a large declared count reserves no memory up
    // front.
    std::vector<DirEntry> entries;
    while (entries.size() < count) {
        BT6_TRY_VALUE(entry, decodeDirEntry(reader));
        entries.push_back(entry);
    }
    BT6_TRY(reader.finish());
    return Directory::validate(std::move(entries), fileBytes);
}

Result<Unit> checkDirectoryLength(std::uint64_t length, const Qub6ReaderPolicy& policy)
{
    if (length > policy.maxDirectoryBytes)
        return failure(ErrorCode::DirPolicyBytes, "this file declares a ", length,
                       "-byte directory; the current limit is ", policy.maxDirectoryBytes, " bytes");
    return Unit{};
}

Result<Directory> directoryFromScan(std::vector<DirEntry> entries, std::uint64_t fileBytes,
                                    const Qub6ReaderPolicy& policy)
{
    // scanChunks may let through two chunks more than this limit, to leave room for the directory
    // and the signature. If the extra ones are ordinary chunks, they are refused here.
    if (entries.size() > policy.maxDirectoryEntries)
        return failure(ErrorCode::DirPolicyEntries, "this file holds ", entries.size(),
                       " directory entries; the current limit is ", policy.maxDirectoryEntries);
    return Directory::validate(std::move(entries), fileBytes);
}

} // namespace bt6::fmt
