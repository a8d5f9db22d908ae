/*
 * Opens a sample set in stages: superblock, directory, limits on the chunks, model and finally
 * provenance. Each stage relies on what the earlier ones stored in the object, and the first error
 * ends the opening. Afterwards audio and other chunks are read on demand through the shared
 * descriptor, either whole and verified or as a range for streaming.
 */
#include "format/Qub6File.h"

#include "format/Failure.h"
#include "format/container/FileRange.h"
#include "format/model/ModelLoader.h"
#include "format/signature/SignatureChain.h"

#include <stdexcept>

namespace bt6::fmt {
namespace {

// Runs the operation and turns its allocation exceptions into errors of the same result type.
// Containers throw length_error for a size beyond their maximum, which is why it is caught beside
// bad_alloc. Other exceptions pass through.
template <class Operation>
auto catchingExhaustion(const Operation& operation, const char* outOfMemory, const char* beyondLimits)
    -> decltype(operation())
{
    try {
        return operation();
    } catch (const std::bad_alloc&) {
        return failure(ErrorCode::AllocationFailed, outOfMemory);
    } catch (const std::length_error&) {
        return failure(ErrorCode::AllocationFailed, beyondLimits);
    }
}

Result<Superblock> readSuperblock(const fs::ReadDescriptor& file, const std::string& path)
{
    if (!file)
        return failure(ErrorCode::ReadIo, "cannot open '", path, "' for reading");
    const std::int64_t size = file.size();
    if (size < 0)
        return failure(ErrorCode::ReadIo, "cannot stat '", path, "'");
    // Must come before any read, and it also lets verifySignature subtract the footer from the
    // size without wrapping. The std::cmp functions compare by value even where one side is signed
    // and the other is not.
    if (std::cmp_less(size, minFileBytes))
        return failure(ErrorCode::BadMagic, "file is ", size, " bytes — smaller than superblock+footer (96)");

    BT6_TRY_VALUE(bytes, readRange(file, 0, superblockBytes, "superblock read failed"));
    BT6_TRY_VALUE(superblock, parseSuperblock(bytes));
    // After this check the declared size is the real one, so size() can return it without asking
    // the file again.
    if (std::cmp_not_equal(superblock.file_bytes, size))
        return failure(ErrorCode::FileBytesMismatch, "superblock declares ", superblock.file_bytes,
                       " file bytes but the file holds ", size, " (truncation or trailing garbage)");
    return superblock;
}

// The entries lie side by side in one file, so their total cannot overflow.
Result<Unit> checkMetadataBudget(std::span<const ChunkRef> chunks, std::uint64_t limit)
{
    // Audio counts as 0 because it stays on disk. The loop stops at the first chunk that passes
    // the limit, hence "at least" in the message: with a limit of 100 and spans of 60, 50 and 900
    // it reports 110.
    std::uint64_t total = 0;
    for (const ChunkRef& chunk : chunks) {
        total += isAudioChunk(chunk.type) ? 0 : chunk.span();
        if (total > limit)
            return failure(ErrorCode::MetadataPolicyBytes, "metadata requires at least ", total,
                           " bytes; the current limit is ", limit, " bytes");
    }
    return Unit{};
}

Result<Unit> checkCriticalChunks(std::span<const ChunkRef> chunks)
{
    for (const ChunkRef& chunk : chunks)
        if (isUnknownCritical(chunk.type, chunk.flags))
            return failure(ErrorCode::UnknownCriticalChunk, "unknown chunk '", chunk.type,
                           "' has CRITICAL set (PNG rule: hard reject)");
    return Unit{};
}

Result<Unit> checkHeader(ByteSpan bytes, const ChunkRef& chunk)
{
    BT6_TRY_VALUE(header, parseChunkHeader(bytes));
    if (header != chunk.header())
        return failure(ErrorCode::ChunkHeaderDirMismatch, "chunk header at offset ", chunk.offset,
                       " disagrees with its DIRC entry ('", chunk.type, "' uid ", chunk.uid, ")");
    return Unit{};
}

// The first two checks cover the chunk's own bytes. The last compares the trailer with the
// directory and so catches a chunk that is intact but is not the one its entry describes.
Result<Unit> checkContent(const FramedChunk& content, const ChunkRef& chunk)
{
    if (!content.crcMatches())
        return failure(ErrorCode::ChunkCrcMismatch, "chunk '", chunk.type, "' uid ", chunk.uid,
                       " fails its crc32c trailer");
    BT6_TRY(checkContentHash(content, chunk));
    if (content.storedCrc != chunk.crc32c)
        return failure(ErrorCode::ChunkHeaderDirMismatch, "DIRC crc32c disagrees with the chunk trailer for '",
                       chunk.type, "' uid ", chunk.uid);
    return Unit{};
}

Result<Bytes> readVerifiedPayload(const fs::ReadDescriptor& file, const ChunkRef& chunk)
{
    Bytes bytes(chunk.span());
    BT6_TRY_VALUE(complete, preadAll(file, bytes, chunk.offset));
    if (!complete)
        return failure(ErrorCode::ChunkTruncated, "chunk '", chunk.type, "' read came up short of its ", chunk.span(),
                       "-byte span");
    BT6_TRY(checkHeader(bytes, chunk));
    BT6_TRY(checkContent(frameKnownChunk(chunk, bytes), chunk));
    // The checks above need the header and trailer, so they are cut off only now. The header goes
    // first, since payload_length counts from the start of the payload; the resize then drops what
    // follows it.
    bytes.erase(bytes.begin(), bytes.begin() + chunkHeaderBytes);
    bytes.resize(chunk.payload_length);
    return bytes;
}

} // namespace

Result<Qub6File> Qub6File::open(const std::string& path, const Qub6ReaderPolicy& policy)
{
    const auto openFile = [&]() -> Result<Qub6File> {
        Qub6File file;
        // Must be set before load, which takes its limits from it.
        file.readPolicy = policy;
        BT6_TRY(file.load(path));
        return file;
    };
    return catchingExhaustion(openFile, "not enough memory to open qub",
                              "qub allocation exceeds this machine's limits");
}

Result<Bytes> Qub6File::readChunk(const ChunkRef& chunk) const
{
    // The caller may pass an entry that did not come from this file, so its position is checked
    // again. chunkEndFits comes first, so span() is used only once the chunk's end is known to
    // fit.
    if (!chunkEndFits(chunk.offset, chunk.payload_length) || !liesInChunkRegion(chunk.offset, chunk.span(), size()))
        return failure(ErrorCode::ChunkTruncated, "whole-chunk read lies outside the file");
    // Checked before the read because readVerifiedPayload allocates the whole span at once. A span
    // equal to the limit is allowed.
    if (chunk.span() > readPolicy.maxChunkReadBytes)
        return failure(ErrorCode::ChunkReadPolicyBytes, "whole-chunk read requires ", chunk.span(),
                       " bytes; the current limit is ", readPolicy.maxChunkReadBytes, " bytes");
    return catchingExhaustion([&] { return readVerifiedPayload(*descriptor, chunk); },
                              "not enough memory to read qub chunk",
                              "qub chunk allocation exceeds this machine's limits");
}

Result<PayloadRange> Qub6File::openChunkPayload(const ChunkRef& chunk) const
{
    // Only this fixed-size header is read here, so the cost does not grow with the payload.
    std::array<std::uint8_t, chunkHeaderBytes> header{};
    BT6_TRY_VALUE(complete, preadAll(*descriptor, header, chunk.offset));
    if (!complete)
        return failure(ErrorCode::ChunkTruncated, "chunk header read came up short at offset ", chunk.offset);
    BT6_TRY(checkHeader(header, chunk));
    return PayloadRange{descriptor, chunk.payloadOffset(), chunk.payload_length};
}

Result<Unit> Qub6File::load(const std::string& path)
{
    // A failed open shows up in readSuperblock, which tests the descriptor before using it.
    descriptor = std::make_shared<const fs::ReadDescriptor>(fs::openReadDescriptor(path));
    BT6_TRY_VALUE(parsed, readSuperblock(*descriptor, path));
    head = parsed;

    BT6_TRY_VALUE(directory, findDirectory(*descriptor, head, readPolicy));
    found = std::move(directory);
    // Both checks use the directory alone, so a file that breaks them is rejected before its model
    // is loaded.
    BT6_TRY(checkMetadataBudget(chunks(), readPolicy.maxMetadataBytes));
    BT6_TRY(checkCriticalChunks(chunks()));

    // loadModel gets this object half built: descriptor, superblock, directory and policy are set,
    // but model and provenance are not.
    BT6_TRY_VALUE(loaded, loadModel(*this));
    setModel = std::move(loaded);
    // Comes last because verifySignature needs the loaded model's mtad.
    return establishProvenance();
}

Result<Unit> Qub6File::establishProvenance()
{
    const auto verified = head.isSigned() ? verifySignature() : Provenance::user();
    if (verified) {
        setProvenance = *verified;
        return Unit{};
    }
    // Under acceptBadSignature each error that verifySignature returns is tolerated, including a
    // failed read or a slot over its limit. The file then opens as modified, with the reason kept
    // as a warning.
    const Error& reason = verified.error();
    if (!readPolicy.acceptBadSignature)
        return reason;
    setProvenance = Provenance::modified(reason);
    found.warnings.push_back("signature verification failed [" + std::string{errorCodeName(reason.code)} +
                             "]: " + reason.message);
    return Unit{};
}

Result<Provenance> Qub6File::verifySignature() const
{
    if (!found.signatureSlotStart)
        return failure(ErrorCode::SignatureSlotInvalid,
                       "SIGNED flag set but no SIGN chunk could be located (directory scan-rebuilt, no SIGN seen)");
    const std::uint64_t slotStart = *found.signatureSlotStart;
    // The slot runs from the start that the directory search found up to the footer.
    const std::uint64_t slotEnd = size() - footerBytes;
    // Also keeps the subtraction below from wrapping, as both offsets are unsigned.
    if (slotStart >= slotEnd)
        return failure(ErrorCode::SignatureSlotInvalid,
                       "SIGNED flag set but the signature slot is empty (SIGN chunk stripped)");
    if (slotEnd - slotStart > readPolicy.maxSignatureSlotBytes)
        return failure(ErrorCode::SignaturePolicyBytes, "signature slot requires ", slotEnd - slotStart,
                       " bytes; the current limit is ", readPolicy.maxSignatureSlotBytes, " bytes");

    BT6_TRY_VALUE(slot, readRange(*descriptor, slotStart, slotEnd - slotStart, "signature slot read failed"));
    return verifySignatureSlot(slot, setModel.mtad, chunks(), readPolicy);
}

} // namespace bt6::fmt
