/*
 * Finds the payloads of a sample and makes sure that its table entry and its payload heads tell
 * the same story. indexSample locates the AUDI chunk and, where the entry names one, the AUDT
 * chunk that continues it. The two are checked against each other first, then the finished record
 * against the entry. Only payload heads are read here; the audio stays in the file, described by a
 * range.
 */
#include "format/source/SampleRecord.h"

#include "format/Failure.h"

namespace bt6::fmt {
namespace {

constexpr std::uint16_t maxPlayableChannels = 2;

// Adds no separator after the uid, so the first part must bring its own colon or space.
template <class... Parts>
Error invalidSample(std::uint64_t uid, const Parts&... parts)
{
    return failure(ErrorCode::ModelInvalid, "sample uid ", uid, parts...);
}

/// Opening the file has made sure that the chunk exists.
Result<LocatedPayload> locate(const Qub6File& file, std::uint64_t sampleUid, ChunkType type, std::uint64_t chunkUid)
{
    const ChunkRef& chunk = *file.findChunk(type, chunkUid);
    BT6_TRY_VALUE(range, file.openChunkPayload(chunk));
    std::array<std::uint8_t, payloadHeadBytes> bytes{};
    BT6_TRY_VALUE(count, range.readAt(0, bytes));
    // A read may return fewer bytes than asked for, and a head that is cut short must not be
    // parsed.
    if (count < bytes.size())
        return failure(ErrorCode::PayloadHeadInvalid, "sample uid ", sampleUid, ": ", type,
                       " payload shorter than the 64-byte head");
    BT6_TRY_VALUE(head, parsePayloadHead(bytes));
    // The body range starts just past the head, so a payload of 1064 bytes leaves a body of 1000.
    return LocatedPayload{chunk, head, {range.descriptor, range.start + count, range.length - count}};
}

// Raw PCM has a stored size that follows from its head, so the two must agree exactly. Other
// codecs pass unchecked here.
Result<Unit> checkRawLength(std::uint64_t uid, const LocatedPayload& payload)
{
    if (payload.head.codec == Codec::RawPcm && payload.body.length != payload.head.plain_bytes)
        return failure(ErrorCode::PayloadHeadInvalid, "sample uid ", uid, ": codec-0 ", payload.chunk.type, " length ",
                       payload.chunk.payload_length, " != 64 + plain_bytes ", payload.head.plain_bytes);
    return Unit{};
}

Result<Unit> checkSplit(std::uint64_t uid, const PayloadHead& head, const PayloadHead& tail)
{
    if (head.role != PayloadRole::Head)
        return invalidSample(uid, ": AUDI role must be 'head' (1) when an AUDT exists");
    if (tail.role != PayloadRole::Tail)
        return invalidSample(uid, ": AUDT role must be 'tail' (2)");
    // The tail has to begin at the frame where the head stops, with no gap or overlap: after a
    // head of 4096 frames, first_frame must be 4096.
    if (tail.first_frame != head.frames)
        return invalidSample(uid, ": AUDT first_frame ", tail.first_frame, " != AUDI frames ", head.frames);
    if (tail.bits != head.bits || tail.channels != head.channels || tail.sample_rate != head.sample_rate ||
        tail.codec != head.codec)
        return invalidSample(uid, ": AUDT geometry/codec disagrees with its AUDI");
    return Unit{};
}

// A value the entry leaves out contradicts nothing; only a stated value is compared.
bool contradicts(const std::optional<std::uint64_t>& declared, std::uint64_t actual)
{
    return declared && *declared != actual;
}

Result<Unit> checkAgainstEntry(const SampleRecord& record, const SmplEntry& entry)
{
    if (contradicts(entry.frames, record.frames()))
        return invalidSample(entry.uid, ": SMPL frames ", *entry.frames, " != payload frames ", record.frames());
    if (contradicts(entry.head_frames, record.headFrames()))
        return invalidSample(entry.uid, ": SMPL head_frames ", *entry.head_frames, " != ", record.headFrames());

    const PayloadHead& head = record.audi.head;
    // All four comparisons are made up front, and the first mismatch in this order is the one
    // reported.
    const std::pair<const char*, bool> fields[] = {
        {"rate", contradicts(entry.rate, head.sample_rate)},
        {"bits", contradicts(entry.bits, head.bits)},
        {"channels", contradicts(entry.channels, head.channels)},
        {"codec", contradicts(entry.codec, static_cast<std::uint64_t>(head.codec))},
    };
    for (const auto& [name, wrong] : fields)
        if (wrong)
            return invalidSample(entry.uid, ": SMPL ", name, " disagrees with the payload head");
    return Unit{};
}

} // namespace

Result<SampleRecord> indexSample(const Qub6File& file, const SmplEntry& entry)
{
    BT6_TRY_VALUE(audi, locate(file, entry.uid, ChunkType::AUDI, entry.audi_uid));
    BT6_TRY(checkRawLength(entry.uid, audi));
    SampleRecord record{entry.uid, audi, std::nullopt};

    if (entry.audt_uid) {
        BT6_TRY_VALUE(audt, locate(file, entry.uid, ChunkType::AUDT, *entry.audt_uid));
        // The split is checked before the tail's length, so a tail that does not belong to this
        // head is reported as such.
        BT6_TRY(checkSplit(entry.uid, audi.head, audt.head));
        BT6_TRY(checkRawLength(entry.uid, audt));
        // Must be set before checkAgainstEntry, which takes its frame counts from the record.
        record.audt = audt;
    } else if (audi.head.role != PayloadRole::Whole) {
        // A payload marked as head or tail would be only part of a sample, so without an AUDT it
        // is refused.
        return invalidSample(entry.uid, ": AUDI role must be 'whole' (0) when no AUDT exists");
    }

    BT6_TRY(checkAgainstEntry(record, entry));
    // The channel limit belongs to the engine, not to the consistency of the file, and is tested
    // last so that contradictions are reported first.
    if (audi.head.channels > maxPlayableChannels)
        return invalidSample(entry.uid, " declares ", audi.head.channels, " channels; the engine limit is ",
                             maxPlayableChannels);
    return record;
}

} // namespace bt6::fmt
