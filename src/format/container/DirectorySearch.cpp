/*
 * Locates a file's directory by the superblock's pointer, then the footer's, then a scan of the
 * whole file. Each attempt returns true on success, false after a miss, or an error that stops the
 * search. A stored directory is accepted only if its content hash equals the superblock's
 * `dir_hash`; failing that, the scan rebuilds one from the chunks it met. `found` gathers the
 * result and warnings along the way, and `worstError` keeps what to report when all attempts miss.
 */
#include "format/container/DirectorySearch.h"

#include "format/Failure.h"
#include "format/container/ChunkScan.h"
#include "format/container/FileRange.h"

#include <algorithm>

namespace bt6::fmt {
namespace {

constexpr std::uint64_t unlistedChunks = 2; // The directory and the signature.

// Ranks errors for miss. If the superblock's pointer leads to a wrong hash (2) and the scan then
// meets a bad checksum (1), the hash mismatch is what gets reported.
int severityOf(ErrorCode code)
{
    switch (code) {
    case ErrorCode::DirPolicyEntries:
    case ErrorCode::DirPolicyBytes: return 4;
    case ErrorCode::LengthOverflow: return 3;
    case ErrorCode::DirHashMismatch: return 2;
    default: return 1;
    }
}

/// Each attempt answers whether it found the directory. One that fails ends the search: either a limit forbids
/// going on, or the very directory that the superblock vouches for is unusable.
class DirectorySearch {
public:
    DirectorySearch(const fs::ReadDescriptor& descriptor, const Superblock& head, const Qub6ReaderPolicy& limits)
        : file(descriptor), superblock(head), policy(limits)
    {}

    Result<FoundDirectory> run()
    {
        // Read even if the superblock's pointer turns out to work, so a successful result can
        // still carry warnings about the footer.
        footer = readFooter();
        for (const auto attempt :
             {&DirectorySearch::trySuperblock, &DirectorySearch::tryFooter, &DirectorySearch::tryScan}) {
            BT6_TRY_VALUE(succeeded, (this->*attempt)());
            // Moves the result out, so run can serve only one call per object.
            if (succeeded)
                return std::move(found);
        }
        // `worstError` is set by now, because trySuperblock returns false only through miss. The
        // general code gets the summary in front; more specific errors keep their own message.
        if (worstError->code == ErrorCode::DirectoryUnrecoverable)
            worstError->message.insert(
                0, "directory unrecoverable (superblock pointer, footer pointer and linear scan all failed): ");
        return *worstError;
    }

private:
    std::optional<Footer> readFooter()
    {
        const auto bytes = readRange(file, superblock.file_bytes - footerBytes, footerBytes, "footer unreadable");
        if (!bytes) {
            found.warnings.push_back(bytes.error().message);
            return std::nullopt;
        }
        const auto parsed = parseFooter(*bytes);
        if (!parsed) {
            found.warnings.push_back("footer damaged: " + parsed.error().message);
            return std::nullopt;
        }
        // Disagreement is only a warning. The footer is still returned, since its differing
        // pointer is what tryFooter can make use of.
        if (*parsed != footerOf(superblock))
            found.warnings.emplace_back("footer disagrees with the superblock (recovery candidates differ)");
        return *parsed;
    }

    Result<bool> trySuperblock() { return tryPointer(superblock.dir_offset, superblock.dir_length); }

    Result<bool> tryFooter()
    {
        // An identical pointer would lead to the same bytes again. Skipping it leaves `worstError`
        // as it is.
        if (!footer || (footer->dir_offset == superblock.dir_offset && footer->dir_length == superblock.dir_length))
            return false;
        BT6_TRY_VALUE(succeeded, tryPointer(footer->dir_offset, footer->dir_length));
        if (succeeded)
            noteRecovery(DirectorySource::FooterPointer, "directory recovered through the footer pointer");
        return succeeded;
    }

    Result<bool> tryScan()
    {
        // Returned as an error and not as a miss, so it takes precedence over whatever the
        // pointers reported.
        if (superblock.file_bytes > policy.maxRecoveryScanBytes)
            return failure(ErrorCode::RecoveryPolicyBytes, "directory recovery requires ", superblock.file_bytes,
                           " bytes; the current limit is ", policy.maxRecoveryScanBytes, " bytes");
        const auto bytes = readRange(file, 0, superblock.file_bytes, "whole-file read for scan failed");
        if (!bytes)
            return miss(bytes.error());
        // The minimum keeps the sum from wrapping: a limit of UINT64_MAX stays UINT64_MAX and does
        // not become 1.
        const auto chunks =
            scanChunks(*bytes, std::min(policy.maxDirectoryEntries, UINT64_MAX - unlistedChunks) + unlistedChunks);
        if (!chunks)
            return miss(chunks.error());
        if (chunks->empty())
            return miss(failure(ErrorCode::DirectoryUnrecoverable, "linear scan found no chunks"));

        noteRecovery(DirectorySource::LinearScan, "directory rebuilt by linear scan");
        // A stored directory with the right hash is preferred to a rebuilt one. Directory chunks
        // with any other hash are passed over.
        for (const ScannedChunk& chunk : *chunks)
            if (chunk.type == ChunkType::DIRC && chunk.contentHash() == superblock.dir_hash)
                return adopt(chunk, chunk.offset);
        return rebuildFrom(*chunks);
    }

    Result<bool> tryPointer(std::uint64_t offset, std::uint64_t length)
    {
        // Must stay alive until adopt returns, because the framed chunk only views these bytes.
        const auto bytes = readPointedBytes(offset, length);
        if (!bytes)
            return miss(bytes.error());
        const auto chunk = frameDirectory(*bytes);
        if (!chunk)
            return miss(chunk.error());
        // From here on errors end the search: the chunk has matched the superblock's hash, so its
        // content is the directory that was meant.
        return adopt(*chunk, offset);
    }

    Result<Bytes> readPointedBytes(std::uint64_t offset, std::uint64_t length) const
    {
        // The limit is applied before anything is read. The next test demands more than 28 bytes,
        // which also keeps the subtraction in frameDirectory from wrapping.
        BT6_TRY(checkDirectoryLength(length, policy));
        if (length <= chunkFramingBytes)
            return failure(ErrorCode::DirectoryUnrecoverable, "directory pointer declares only ", length, " bytes");
        if (!liesInChunkRegion(offset, length, superblock.file_bytes))
            return failure(ErrorCode::DirEntryOutOfBounds, "directory pointer [", offset, ",", offset + length,
                           ") lies outside the chunk region");
        return readRange(file, offset, length, "directory read failed");
    }

    Result<FramedChunk> frameDirectory(ByteSpan bytes) const
    {
        BT6_TRY_VALUE(header, parseChunkHeader(bytes));
        // The pointer's length counts header, payload and checksum but no padding, so a 100-byte
        // payload goes with a length of 128. Equality also guarantees the room that
        // frameKnownChunk relies on.
        if (header.type != ChunkType::DIRC || header.payload_length != bytes.size() - chunkFramingBytes)
            return failure(ErrorCode::DirectoryUnrecoverable, "directory pointer does not frame a DIRC chunk");
        const FramedChunk chunk = frameKnownChunk(header, bytes);
        if (!chunk.crcMatches())
            return failure(ErrorCode::ChunkCrcMismatch, "DIRC chunk fails its crc32c");
        if (chunk.contentHash() != superblock.dir_hash)
            return failure(ErrorCode::DirHashMismatch, "located DIRC does not hash to the superblock dir_hash");
        return chunk;
    }

    Result<bool> adopt(const FramedChunk& chunk, std::uint64_t offset)
    {
        BT6_TRY_VALUE(directory, decodeDirectory(chunk.payload(), superblock.file_bytes, policy));
        found.directory = std::move(directory);
        // The slot begins at the next multiple of 16: a directory at 160 with a span of 133 ends
        // at 293, so the slot starts at 304. Whether a signature is there is not checked.
        found.signatureSlotStart = alignChunk(offset + chunk.span());
        return true;
    }

    bool rebuildFrom(std::span<const ScannedChunk> chunks)
    {
        std::vector<DirEntry> entries;
        for (const ScannedChunk& chunk : chunks) {
            // Ordinary chunks become entries, the first signature marks the slot, and directory
            // chunks are dropped.
            if (isListedInDirectory(chunk.type))
                entries.push_back(DirEntry::describe(chunk, chunk.offset));
            else if (chunk.type == ChunkType::SIGN && !found.signatureSlotStart)
                found.signatureSlotStart = chunk.offset;
        }
        // Unlike in adopt, a failure here is a miss, so run goes on to report the worst error of
        // all attempts.
        auto directory = directoryFromScan(std::move(entries), superblock.file_bytes, policy);
        if (!directory)
            return miss(directory.error());
        found.directory = std::move(*directory);
        return true;
    }

    /// Keeps the error if it is the worst so far; among equals the first tells most.
    bool miss(const Error& error)
    {
        if (!worstError || severityOf(error.code) > severityOf(worstError->code))
            worstError = error;
        // False lets a caller record the error and return in one statement, which leads run to the
        // next attempt.
        return false;
    }

    void noteRecovery(DirectorySource source, const char* warning)
    {
        found.source = source;
        found.warnings.emplace_back(warning);
    }

    // The three references are not owned and must outlive the search.
    const fs::ReadDescriptor& file;
    const Superblock& superblock;
    const Qub6ReaderPolicy& policy;
    std::optional<Footer> footer;
    std::optional<Error> worstError;
    FoundDirectory found;
};

} // namespace

Result<FoundDirectory> findDirectory(const fs::ReadDescriptor& file, const Superblock& superblock,
                                     const Qub6ReaderPolicy& policy)
{
    return DirectorySearch{file, superblock, policy}.run();
}

} // namespace bt6::fmt
