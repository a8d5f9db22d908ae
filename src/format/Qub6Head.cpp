/*
 * Reads the start of a set into memory, checks its superblock against the real file size, and
 * decodes the metadata chunk and the summary chunk if one follows. `run` takes one HeadReader
 * through these steps in a fixed order, since each relies on fields the step before has filled. A
 * set that is signed, or whose summary declares measurements, costs a further read from its
 * directory to its end. Errors found in the head, and failed reads of the tail, fail the call;
 * what is wrong with the directory, measurements or signature fails an unsigned set but only marks
 * a signed one as modified.
 */
#include "format/Qub6Head.h"

#include "format/Failure.h"
#include "format/container/AncillaryChunk.h"
#include "format/container/FileRange.h"
#include "format/head/Phdm.h"
#include "format/signature/SignatureChain.h"

#include <algorithm>

namespace bt6::fmt {
namespace {

// Both are reported by number, without a message text.
enum Fault { MeasurementChunkMisfiled = 8270, MeasurementChunkMissing = 8271 };

/// What follows the directory even when the signature slot is empty: padding and footer.
constexpr std::uint64_t maxBytesAroundSlot = chunkAlignment - 1 + footerBytes;

// One entry of this type with a uid other than 0 fails the lookup, even if a proper entry with uid
// 0 stands beside it.
Result<DirEntry> findMeasurementChunk(const Directory& directory)
{
    for (const DirEntry& entry : directory.entries())
        if (entry.type == measurementChunkType && entry.uid != 0)
            return numberedFailure(MeasurementChunkMisfiled);
    if (const DirEntry* entry = directory.find(measurementChunkType))
        return *entry;
    return numberedFailure(MeasurementChunkMissing);
}

std::uint16_t countPreviews(const Directory& directory)
{
    const auto count = std::ranges::count(directory.entries(), ChunkType::PRVW, &DirEntry::type);
    // The count is clamped before it is narrowed: 70000 previews give 65535, where a bare cast
    // would wrap to 4464.
    return static_cast<std::uint16_t>(std::min<std::ptrdiff_t>(count, UINT16_MAX));
}

// Serves one call, because `run` moves the result out. It borrows the path and the tally, which
// must outlive it.
class HeadReader {
public:
    // A file that cannot be opened goes unnoticed here; `readHeadBytes` tests the descriptor
    // before its first use.
    HeadReader(const std::string& filePath, Qub6HeadIo& io, const lib::DescriptorInterpreter* descriptors)
        : path(filePath), file(fs::openReadDescriptor(filePath)), tally(io), interpreter(descriptors)
    {}

    Result<lib::AudioMeasurement> run()
    {
        BT6_TRY(readHeadBytes());
        BT6_TRY(checkSuperblock());
        BT6_TRY(readMetadata());
        BT6_TRY(readSummary());
        // Needs `readSummary` to have run. A set without a SUMM chunk is judged by a default
        // summary.
        BT6_TRY_VALUE(declaredRows, readMeasurementMarker(result.summary));
        BT6_TRY_VALUE(provenance, establishProvenance(declaredRows));
        result.provenance = std::move(provenance);
        // A member is not moved implicitly on return, so without the move the whole result would
        // be copied.
        return std::move(result);
    }

private:
    // Counts the requested length before reading, so a failed read is in the tally too.
    Result<Bytes> read(std::uint64_t offset, std::uint64_t length, std::string_view messageOnFailure)
    {
        count(length);
        return readRange(file, offset, length, messageOnFailure);
    }

    void count(std::uint64_t bytes)
    {
        tally.bytes += bytes;
        ++tally.reads;
    }

    Result<Unit> readHeadBytes()
    {
        if (!file)
            return failure(ErrorCode::ReadIo, "cannot open '", path, "'");
        const std::int64_t measured = file.size();
        // Has to come before the cast, which would turn a negative size into a huge one that
        // passes the minimum check.
        if (measured < 0)
            return failure(ErrorCode::ReadIo, "cannot size '", path, "'");
        size = static_cast<std::uint64_t>(measured);
        // Later steps unpack the superblock and subtract the footer from `size` without checking
        // again.
        if (size < minFileBytes)
            return failure(ErrorCode::BadMagic, "file is ", size, " bytes — smaller than superblock+footer");
        BT6_TRY_VALUE(bytes, read(0, std::min(size, headRangeBytes), "head read failed on '" + path + "'"));
        head = std::move(bytes);
        return Unit{};
    }

    // The magic comes first, so that a foreign file is told from a damaged set, and the checksum
    // comes before any field is acted upon.
    Result<Unit> checkSuperblock()
    {
        if (!startsWithSampleSetMagic(head))
            return failure(ErrorCode::BadMagic, "'", path, "' is not a qub 6 file");
        const UncheckedSuperblock unchecked = unpackSuperblock(head);
        superblock = unchecked.fields;
        if (!unchecked.crcMatches)
            return failure(ErrorCode::BadSuperblockCrc, "superblock crc32c fails");
        if (superblock.format_major != supportedFormatMajor)
            return failure(ErrorCode::BadMagic, "format_major ", superblock.format_major, " is not 1");
        if ((superblock.flags & ~knownSuperblockFlags) != 0)
            return failure(ErrorCode::UnknownSuperblockFlag, "unknown superblock flag bits");
        // Catches a file that was cut short or has grown. From here on `size` and the superblock
        // agree.
        if (superblock.file_bytes != size)
            return failure(ErrorCode::FileBytesMismatch, "superblock file_bytes ", superblock.file_bytes, " != actual ",
                           size);
        return Unit{};
    }

    Result<Unit> readMetadata()
    {
        // Framed from the head bytes alone: unlike the summary, the metadata gets no second read
        // for a part that lies beyond them.
        BT6_TRY_VALUE(chunk, frameChunk(head, superblockBytes, maxMtadBytes, ErrorCode::MtadTooLarge));
        if (chunk.type != ChunkType::MTAD)
            return failure(ErrorCode::ModelInvalid, "first chunk is ", chunk.type, ", not MTAD");
        if (!chunk.crcMatches())
            return failure(ErrorCode::ChunkCrcMismatch, "MTAD crc32c fails");
        BT6_TRY_VALUE(mtad, decodeMtad(chunk.payload()));
        result.mtad = std::move(mtad);
        // `summaryOffset` and `checkHeadIsListed` depend on this, so it must be set before either
        // is called.
        metadataChunk = chunk;
        return Unit{};
    }

    std::uint64_t summaryOffset() const { return alignChunk(superblockBytes + metadataChunk.span()); }

    // Finding no SUMM chunk after the metadata is not an error here. `summaryChunk` then stays
    // empty, and for a signed set `checkHeadIsListed` decides whether one should have been there.
    Result<Unit> readSummary()
    {
        const auto header = readChunkHeaderAt(head, summaryOffset());
        if (!header || header->type != ChunkType::SUMM)
            return Unit{};
        // Tested before any byte is gathered, so that the declared length cannot ask for an
        // unbounded read.
        if (header->payload_length > maxSummBytes)
            return failure(ErrorCode::SummTooLarge, "SUMM payload is ", header->payload_length, " bytes; the cap is ",
                           maxSummBytes);
        BT6_TRY(assembleSummary(summaryOffset() + header->span()));
        summaryChunk = frameKnownChunk(*header, summaryBytes);
        if (!summaryChunk->crcMatches())
            return failure(ErrorCode::ChunkCrcMismatch, "SUMM crc32c fails");
        BT6_TRY_VALUE(summary, decodeSumm(summaryChunk->payload()));
        result.setSummary(std::move(summary));
        return Unit{};
    }

    // Joins the part of the chunk that the head already holds with the rest from the file. With a
    // head of 65536 bytes and a chunk from 65000 to 66000, 536 bytes come from the head and 464
    // are read.
    Result<Unit> assembleSummary(std::uint64_t end)
    {
        if (end > size)
            return failure(ErrorCode::ChunkTruncated, "SUMM chunk extends past the file");
        putBytes(summaryBytes,
                 ByteSpan{head}.first(std::min<std::uint64_t>(end, head.size())).subspan(summaryOffset()));
        if (end > head.size()) {
            BT6_TRY_VALUE(overhang, read(head.size(), end - head.size(), "SUMM overhang read failed"));
            putBytes(summaryBytes, overhang);
        }
        return Unit{};
    }

    Result<Provenance> establishProvenance(std::optional<std::uint32_t> declaredRows)
    {
        // The cheap way out: no directory is read, so `previewCount` keeps its default even if the
        // set has previews.
        if (!superblock.isSigned() && !declaredRows)
            return Provenance::user();
        if (const auto pointer = checkDirectoryPointer(); !pointer)
            return tolerateIfSigned(pointer.error());

        // A failed read says nothing about the set, so it is never taken for tampering.
        BT6_TRY_VALUE(tail,
                      read(superblock.dir_offset, size - superblock.dir_offset, "tail read failed on '" + path + "'"));
        // What `examineTail` stored before it failed, such as the articulations, stays in the
        // result of a set marked as modified.
        const auto provenance = examineTail(tail, declaredRows);
        return provenance ? provenance : tolerateIfSigned(provenance.error());
    }

    Result<Provenance> tolerateIfSigned(const Error& error) const
    {
        if (!superblock.isSigned())
            return error;
        return Provenance::modified(error);
    }

    // Bounds the tail before it is read into memory: the directory by its own limit, what follows
    // it by the limit on the signature slot.
    Result<Unit> checkDirectoryPointer() const
    {
        BT6_TRY(checkDirectoryLength(superblock.dir_length, policy));
        if (!liesInChunkRegion(superblock.dir_offset, superblock.dir_length, size))
            return failure(ErrorCode::BadFooter, "directory pointer out of bounds");
        // Unsigned arithmetic that would wrap if the bounds check above had not passed.
        const std::uint64_t following = size - superblock.dir_offset - superblock.dir_length;
        // The slot's exact size is not known yet. Taking off the footer and the largest possible
        // padding leaves the least it can be, so a slot within the limit is never refused on
        // account of its padding.
        if (following > maxBytesAroundSlot + policy.maxSignatureSlotBytes)
            return failure(ErrorCode::SignaturePolicyBytes, "signature region requires at least ",
                           following - maxBytesAroundSlot, " bytes; the current limit is ",
                           policy.maxSignatureSlotBytes, " bytes");
        return Unit{};
    }

    /// `tail` is the file from its directory on.
    Result<Provenance> examineTail(ByteSpan tail, std::optional<std::uint32_t> declaredRows)
    {
        BT6_TRY_VALUE(directory, readDirectory(tail));
        if (declaredRows)
            BT6_TRY(readMeasurements(directory, *declaredRows));
        result.previewCount = countPreviews(directory);
        // An unsigned set gets this far only for its measurements.
        if (!superblock.isSigned())
            return Provenance::user();

        const std::uint64_t slotStart = alignChunk(superblock.dir_offset + superblock.dir_length);
        const std::uint64_t slotEnd = size - footerBytes;
        // Also keeps the length computed below from wrapping.
        if (slotStart >= slotEnd)
            return failure(ErrorCode::SignatureSlotInvalid, "SIGNED flag set but the signature slot is empty");
        // Offsets in the file become offsets in `tail`: with the directory at 5000 and a slot from
        // 6000 to 6400, this takes 400 bytes from 1000 on.
        const ByteSpan slot = tail.subspan(slotStart - superblock.dir_offset, slotEnd - slotStart);
        BT6_TRY_VALUE(provenance, verifySignatureSlot(slot, result.mtad, directory.entries(), policy));
        // Comes last, so that an error in the signature itself is the one reported.
        BT6_TRY(checkHeadIsListed(directory));
        return provenance;
    }

    Result<Directory> readDirectory(ByteSpan tail) const
    {
        BT6_TRY_VALUE(chunk, frameChunk(tail, 0, policy.maxDirectoryBytes, ErrorCode::DirPolicyBytes));
        // The chunk's own length and the superblock's must agree exactly; a directory shorter than
        // its pointer says is refused as well.
        if (chunk.type != ChunkType::DIRC || chunk.span() != superblock.dir_length)
            return failure(ErrorCode::DirHashMismatch, "directory chunk malformed");
        // Ties the directory to the superblock before any entry is decoded.
        if (chunk.contentHash() != superblock.dir_hash)
            return failure(ErrorCode::DirHashMismatch, "directory does not hash to dir_hash");
        return decodeDirectory(chunk.payload(), size, policy);
    }

    Result<Unit> readMeasurements(const Directory& directory, std::uint32_t declaredRows)
    {
        BT6_TRY_VALUE(entry, findMeasurementChunk(directory));
        BT6_TRY_VALUE(chunk, readAncillaryChunk(file, entry, size));
        // `readAncillaryChunk` reads from the file directly and not through `read`, so its bytes
        // are added here, as one read.
        count(chunk.bytesRead);
        BT6_TRY_VALUE(rows, lib::readPhysicalArticulations(chunk.payload, declaredRows, result.mtad, result.summary,
                                                           chunk.payloadOffset, interpreter));
        result.articulations = std::move(rows);
        return Unit{};
    }

    /// The signature covers only the directory, and anybody can mend a checksum. What we show under a publisher's
    /// name must be what that directory lists.
    Result<Unit> checkHeadIsListed(const Directory& directory) const
    {
        BT6_TRY(checkListed(metadataChunk, directory));
        if (summaryChunk)
            return checkListed(*summaryChunk, directory);
        const DirEntry* listed = directory.find(ChunkType::SUMM);
        // Absence counts only where `readSummary` would have found the chunk: right after the
        // metadata, with its header inside the head bytes. A summary listed elsewhere was never
        // looked for, so nothing follows from not having seen it.
        if (listed != nullptr && listed->offset == summaryOffset() && listed->payloadOffset() <= head.size())
            return failure(ErrorCode::SignedChunkMissing, "signed chunk 'SUMM' uid 0 is missing from the file");
        return Unit{};
    }

    static Result<Unit> checkListed(const FramedChunk& chunk, const Directory& directory)
    {
        if (const DirEntry* listed = directory.find(chunk.type))
            return checkContentHash(chunk, *listed);
        return failure(ErrorCode::UnsignedChunk, "chunk '", chunk.type, "' uid ", chunk.uid,
                       " was added after signing (unsigned chunk)");
    }

    const std::string& path;
    const fs::ReadDescriptor file;
    // The default limits; a caller of a head read cannot pass others.
    const Qub6ReaderPolicy policy{};
    Qub6HeadIo& tally;
    const lib::DescriptorInterpreter* interpreter;

    std::uint64_t size = 0;
    // Must not change once `metadataChunk` has been framed, as that would leave its view dangling.
    Bytes head;
    Bytes summaryBytes;
    Superblock superblock;
    FramedChunk metadataChunk;               ///< Views `head`.
    std::optional<FramedChunk> summaryChunk; ///< Views `summaryBytes`.
    lib::AudioMeasurement result;
};

} // namespace

Result<lib::AudioMeasurement> readQub6Head(const std::string& path, Qub6HeadIo* tally,
                                           const lib::DescriptorInterpreter* interpreter)
{
    // Stands in for a missing tally, so that the reader can count without testing for null. A
    // tally that is given is added to, not reset.
    Qub6HeadIo unused;
    return HeadReader{path, tally != nullptr ? *tally : unused, interpreter}.run();
}

} // namespace bt6::fmt
