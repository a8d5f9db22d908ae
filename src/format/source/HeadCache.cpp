/*
 * Serves packed PCM from the heads of samples, decoding each head as a whole and checking its hash
 * before use. preload decodes in parallel and appends to the list; read finds or loads one head,
 * moves it to the back, and copies out the frames asked for. The order of the list is thus the
 * order of use, and eviction takes from the front.
 */
#include "format/source/HeadCache.h"

#include "core/threads/ParallelFor.h"
#include "format/Failure.h"
#include "format/audio/PackedPcm.h"
#include "format/audio/PayloadCodec.h"

#include <algorithm>

namespace bt6::fmt {
namespace {

// Applied only when read has to load a head, and then one entry goes at most. With ten heads
// preloaded, a miss makes eleven and drops one, leaving ten.
constexpr std::size_t headsKeptAfterLoading = 4;

Result<Bytes> decodeHead(const Qub6File& file, const SampleRecord& record)
{
    const PayloadHead& head = record.audi.head;
    BT6_TRY_VALUE(payload, file.readChunk(record.audi.chunk));
    BT6_TRY_VALUE(packed, decodePayloadBody(head.codec, ByteSpan{payload}.subspan(payloadHeadBytes), head.geometry()));
    if (blake2b128(packed) != head.plain_hash)
        return failure(ErrorCode::PlainHashMismatch, "sample uid ", record.uid,
                       " AUDI: decoded packed PCM fails the per-chunk plain_hash");
    return std::move(packed);
}

} // namespace

Result<Unit> HeadCache::preload(std::span<const SampleRecord> records)
{
    // Each task writes only its own element, so no lock is needed; the shared list is touched only
    // after the parallel part.
    std::vector<Result<Bytes>> decoded(records.size(), Bytes{});
    core::parallelFor(records.size(), [&](std::size_t i) {
        if (records[i].frames() > 0)
            decoded[i] = decodeHead(file, records[i]);
    });
    for (std::size_t i = 0; i < records.size(); ++i) {
        // The first failure in record order is returned, and heads already moved into the list
        // stay there.
        BT6_TRY_VALUE(packed, std::move(decoded[i]));
        if (records[i].frames() > 0)
            entries.push_back({records[i].uid, std::move(packed)});
    }
    return Unit{};
}

Result<Unit> HeadCache::read(const SampleRecord& record, std::uint64_t first, std::uint32_t count, Bytes& out)
{
    if (const auto cached = std::ranges::find(entries, record.uid, &Entry::uid); cached != entries.end()) {
        // Relinks the node without copying its PCM. After either branch the wanted head is the
        // last entry.
        entries.splice(entries.end(), entries, cached);
    } else {
        BT6_TRY(preload({&record, 1}));
        if (entries.size() > headsKeptAfterLoading)
            entries.pop_front();
    }

    const PayloadHead& head = record.audi.head;
    const std::uint64_t frameBytes = packedBytes(1, head.channels, head.bits);
    // With 6 bytes to a frame, first 10 and count 4 select bytes 60 to 83.
    const ByteSpan frames = ByteSpan{entries.back().packed}.subspan(first * frameBytes, count * frameBytes);
    out.assign(frames.begin(), frames.end());
    // Dropped only after the copy above, as the span points into this entry. Reading the same head
    // again decodes it anew.
    if (first + count >= head.frames)
        entries.pop_back();
    return Unit{};
}

std::size_t HeadCache::bytesHeld() const
{
    std::size_t total = 0;
    for (const Entry& entry : entries)
        total += entry.packed.size();
    return total;
}

} // namespace bt6::fmt
