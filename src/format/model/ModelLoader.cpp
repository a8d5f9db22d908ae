/*
 * Builds a model from a container in three stages: decode the chunks, compare the result with the
 * chunk directory, then check the model's own rules. The loaders share one signature and fill the
 * same model, and the first failure ends the load, so a caller gets a whole model or an error.
 * MTAD and SMPL are required; SUMM, PEAK and LGCY may be absent.
 */
#include "format/model/ModelLoader.h"

#include "format/Failure.h"
#include "format/Qub6File.h"

#include <algorithm>

namespace bt6::fmt {
namespace {

using enum ChunkType;

// Writes to the destination only after both reading and decoding have succeeded. Value and
// Destination are separate types so that a decoded Lgcy can land in the model's optional member.
template <class Value, class Destination>
Result<Unit> decodeInto(Destination& destination, const Qub6File& file, const ChunkRef& chunk,
                        Result<Value> (*decode)(ByteSpan))
{
    BT6_TRY_VALUE(payload, file.readChunk(chunk));
    BT6_TRY_VALUE(value, decode(payload));
    destination = std::move(value);
    return Unit{};
}

Result<Unit> loadMetadata(const Qub6File& file, Qub6Model& model)
{
    const ChunkRef* chunk = file.findChunk(MTAD);
    if (chunk == nullptr)
        return failure(ErrorCode::ModelInvalid, "MTAD chunk missing");
    if (chunk->offset != superblockBytes)
        return failure(ErrorCode::ModelInvalid, "MTAD must be the first chunk (at offset 64; found at ", chunk->offset,
                       ")");
    // The cap allows for just the superblock and the chunk framing, so it bounds the end of the
    // chunk only because the offset was checked first.
    if (chunk->payload_length > maxMtadBytes)
        return failure(ErrorCode::MtadTooLarge, "superblock+MTAD end at byte ", superblockBytes + chunk->span(),
                       " — past the first ", headRangeBytes, " bytes (the two-step range read law)");
    return decodeInto(model.mtad, file, *chunk, decodeMtad);
}

Result<Unit> loadSummary(const Qub6File& file, Qub6Model& model)
{
    const ChunkRef* chunk = file.findChunk(SUMM);
    if (chunk == nullptr)
        return Unit{};
    if (chunk->payload_length > maxSummBytes)
        return failure(ErrorCode::SummTooLarge, "SUMM payload is ", chunk->payload_length, " bytes; the hard cap is ",
                       maxSummBytes);
    return decodeInto(model.summ, file, *chunk, decodeSumm);
}

Result<Unit> loadSamples(const Qub6File& file, Qub6Model& model)
{
    const ChunkRef* chunk = file.findChunk(SMPL);
    if (chunk == nullptr)
        return failure(ErrorCode::ModelInvalid, "SMPL chunk missing");
    return decodeInto(model.samples, file, *chunk, decodeSmpl);
}

Result<Unit> loadPeaks(const Qub6File& file, Qub6Model& model)
{
    if (const ChunkRef* chunk = file.findChunk(PEAK)) {
        // Decodes into a local because the model keeps the two parts as separate members. Without
        // a PEAK chunk the model keeps its default points per sample and empty peaks.
        PeakTable table;
        BT6_TRY(decodeInto(table, file, *chunk, decodePeak));
        model.points_per_sample = table.points_per_sample;
        model.peaks = std::move(table.peaks);
    }
    return Unit{};
}

Result<Unit> loadLegacyOrigin(const Qub6File& file, Qub6Model& model)
{
    if (const ChunkRef* chunk = file.findChunk(LGCY))
        return decodeInto(model.legacy_origin, file, *chunk, decodeLgcy);
    return Unit{};
}

bool isExtraChunk(ChunkType type)
{
    // Types that the program does not know count as extra too; validateModel later refuses the
    // unknown ones that are flagged critical.
    return type != MTAD && type != SUMM && type != SMPL && type != PEAK && type != LGCY && !isAudioChunk(type);
}

Result<Unit> loadExtraChunks(const Qub6File& file, Qub6Model& model)
{
    for (const ChunkRef& chunk : file.chunks()) {
        if (!isExtraChunk(chunk.type))
            continue;
        BT6_TRY_VALUE(payload, file.readChunk(chunk));
        model.extra_chunks.push_back({chunk.type, chunk.flags, chunk.payload_length, chunk.uid, std::move(payload),
                                      chunk.offset >= model.mtad.head_bytes});
    }
    return Unit{};
}

Result<Unit> checkHeadBytes(const Qub6File& file, std::uint64_t headBytes)
{
    const auto chunks = file.chunks();
    const auto firstAudio = std::ranges::find(chunks, AUDI, &ChunkRef::type);
    // Without an AUDI chunk there is no offset to match, and only the file size bounds the value;
    // a head_bytes equal to that size passes.
    if (firstAudio != chunks.end() && firstAudio->offset != headBytes)
        return failure(ErrorCode::ModelInvalid, "MTAD.head_bytes ", headBytes, " != first AUDI chunk offset ",
                       firstAudio->offset);
    if (headBytes > file.size())
        return failure(ErrorCode::ModelInvalid, "MTAD.head_bytes ", headBytes, " lies past the file end");
    return Unit{};
}

Result<Unit> checkReference(const Qub6File& file, const SmplEntry& sample, ChunkType type, std::uint64_t uid)
{
    if (file.findChunk(type, uid) == nullptr)
        return failure(ErrorCode::ModelInvalid, "sample uid ", sample.uid, " references ", type, " uid ", uid,
                       " but the directory has no such chunk");
    return Unit{};
}

Result<Unit> checkAudioChunks(const Qub6File& file, const Qub6Model& model)
{
    for (const SmplEntry& sample : model.samples) {
        BT6_TRY(checkReference(file, sample, AUDI, sample.audi_uid));
        if (sample.audt_uid)
            BT6_TRY(checkReference(file, sample, AUDT, *sample.audt_uid));
    }
    // Goes over the directory rather than the samples, so audio chunks that no sample refers to
    // are held to the limit as well. With next_uid 8, uid 7 passes and uid 8 fails.
    for (const ChunkRef& chunk : file.chunks())
        if (isAudioChunk(chunk.type) && chunk.uid >= model.mtad.next_uid)
            return failure(ErrorCode::UidLaw, "chunk '", chunk.type, "' uid ", chunk.uid, " >= MTAD.next_uid ",
                           model.mtad.next_uid);
    return Unit{};
}

} // namespace

Result<Qub6Model> loadModel(const Qub6File& file)
{
    Qub6Model model;
    // Metadata has to come before the extra chunks: their tail flag compares offsets with
    // head_bytes, which would otherwise still be 0 and mark all of them as tail.
    for (const auto load : {loadMetadata, loadSummary, loadSamples, loadPeaks, loadLegacyOrigin, loadExtraChunks})
        BT6_TRY(load(file, model));
    BT6_TRY(checkHeadBytes(file, model.mtad.head_bytes));
    BT6_TRY(checkAudioChunks(file, model));
    BT6_TRY(validateModel(model));
    return model;
}

} // namespace bt6::fmt
