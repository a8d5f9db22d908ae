/*
 * Turns a directory into the byte transcript that gets signed, and explains how two such
 * transcripts differ. buildCoverage writes fixed-size records, and parseCoverage cuts them apart
 * again. explainCoverageDifference then tests from the coarsest change to the finest: chunks gone,
 * chunks added, order changed, and last a single record's contents.
 */
#include "format/signature/Coverage.h"

#include "core/bytes/ByteCursor.h"
#include "format/Failure.h"

#include <algorithm>
#include <set>

namespace bt6::fmt {
namespace {

struct CoverageRecord {
    ChunkHeader header;
    Digest128 hash{};

    // Type and uid together name a chunk; a record with the same identity but another hash, length
    // or flags counts as the same chunk, changed.
    std::pair<ChunkType, std::uint64_t> identity() const { return {header.type, header.uid}; }
    bool operator==(const CoverageRecord&) const = default;
};

using Coverage = std::vector<CoverageRecord>;

// Trailing bytes too short for a full record are ignored.
Coverage parseCoverage(ByteSpan bytes)
{
    Coverage records;
    for (ByteCursor in{bytes}; in.remaining() >= coverageRecordBytes;)
        records.push_back({takeChunkHeader(in), in.array<sizeof(Digest128)>()});
    return records;
}

std::string describeCoverageRecord(const CoverageRecord& record)
{
    return "'" + chunkTypeText(record.header.type) + "' uid " + std::to_string(record.header.uid);
}

// Returns the first of `records` whose identity `others` lacks. The pointer leads into `records`,
// so that vector must outlive it.
const CoverageRecord* firstAbsentFrom(const Coverage& others, const Coverage& records)
{
    std::set<std::pair<ChunkType, std::uint64_t>> present;
    for (const CoverageRecord& other : others)
        present.insert(other.identity());
    for (const CoverageRecord& record : records)
        if (!present.contains(record.identity()))
            return &record;
    return nullptr;
}

// Expects two unequal records of the same identity. Once hash and length are found equal, the
// flags are what remains.
const char* differingField(const CoverageRecord& before, const CoverageRecord& now)
{
    if (before.hash != now.hash)
        return "content hash";
    return before.header.payload_length != now.header.payload_length ? "length" : "flags";
}

} // namespace

Bytes buildCoverage(std::span<const DirEntry> entries)
{
    Bytes coverage;
    for (const DirEntry& entry : entries) {
        appendChunkHeader(coverage, entry);
        putBytes(coverage, entry.content_hash);
    }
    return coverage;
}

Error explainCoverageDifference(ByteSpan signedCoverage, ByteSpan liveCoverage)
{
    const Coverage before = parseCoverage(signedCoverage);
    const Coverage now = parseCoverage(liveCoverage);
    if (const CoverageRecord* missing = firstAbsentFrom(now, before))
        return failure(ErrorCode::SignedChunkMissing, "signed chunk ", describeCoverageRecord(*missing),
                       " is missing from the file");
    if (const CoverageRecord* added = firstAbsentFrom(before, now))
        return failure(ErrorCode::UnsignedChunk, "chunk ", describeCoverageRecord(*added),
                       " was added after signing (unsigned chunk)");
    // Sizes can still differ here if an identity repeats, as in A, A against A. Equal lists must
    // also leave here, because the mismatch below would return end iterators that may not be
    // dereferenced.
    if (before.size() != now.size() || before == now)
        return failure(ErrorCode::TranscriptMismatch, "live directory differs from the signed transcript");
    // Both lists now have the same length, so comparing identities place by place shows whether a
    // chunk has moved.
    if (!std::ranges::equal(before, now, {}, &CoverageRecord::identity, &CoverageRecord::identity))
        return failure(ErrorCode::ChunkOrderChanged,
                       "chunk order differs from the signed transcript (chunks reordered)");

    const auto [was, is] = std::ranges::mismatch(before, now);
    return failure(ErrorCode::TranscriptMismatch, "chunk ", describeCoverageRecord(*was), ": ",
                   differingField(*was, *is), " differs from the signed transcript");
}

} // namespace bt6::fmt
