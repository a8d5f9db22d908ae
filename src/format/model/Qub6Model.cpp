/*
 * Checks that the parts of a model agree with each other, without touching a file or changing the
 * model. The metadata comes first, since its next_uid is the upper limit for the uids of the
 * samples and their payloads. Samples, row counts and carried chunks follow, and the first broken
 * rule is returned as the failure.
 */
#include "format/model/Qub6Model.h"

#include "format/Failure.h"

#include <unordered_set>

namespace bt6::fmt {
namespace {

Result<Unit> validateOwnUid(const SmplEntry& sample, std::uint64_t nextUid)
{
    if (sample.uid == 0)
        return failure(ErrorCode::UidLaw, "sample uid 0 is reserved for singleton chunks");
    if (sample.uid >= nextUid)
        return failure(ErrorCode::UidLaw, "sample uid ", sample.uid, " >= MTAD.next_uid ", nextUid,
                       " (uids are allocated monotonically, never reused)");
    return Unit{};
}

Result<Unit> validatePayloadUids(const SmplEntry& sample, std::uint64_t nextUid)
{
    // Only the limit is checked here; whether the chunk exists needs the directory and is checked
    // by loadModel.
    if (sample.audi_uid >= nextUid)
        return failure(ErrorCode::UidLaw, "audi_uid ", sample.audi_uid, " >= MTAD.next_uid ", nextUid);
    if (sample.audt_uid && *sample.audt_uid >= nextUid)
        return failure(ErrorCode::UidLaw, "audt_uid ", *sample.audt_uid, " >= MTAD.next_uid ", nextUid);
    return Unit{};
}

bool playbackBoundsHold(const SmplEntry& sample)
{
    if (!sample.playback_start && !sample.playback_end)
        return true;
    // A bound cannot be checked without a frame count, so it counts as invalid.
    if (!sample.frames)
        return false;
    // The end is exclusive and the range may not be empty. With 1000 frames and no end, a start of
    // 999 holds but 1000 does not; an end of 1001 fails with any start.
    const std::uint64_t end = sample.playback_end.value_or(*sample.frames);
    return sample.playback_start.value_or(0) < end && end <= *sample.frames;
}

Result<Unit> validateFrames(const SmplEntry& sample)
{
    if (sample.head_frames && sample.frames && *sample.head_frames > *sample.frames)
        return failure(ErrorCode::ModelInvalid, "sample uid ", sample.uid, ": head_frames ", *sample.head_frames,
                       " > frames ", *sample.frames);
    if (!playbackBoundsHold(sample))
        return failure(ErrorCode::ModelInvalid, "sample uid ", sample.uid, ": invalid playback bounds");
    return Unit{};
}

Result<Unit> validateSamples(const Qub6Model& model)
{
    std::unordered_set<std::uint64_t> uids;
    for (const SmplEntry& sample : model.samples) {
        BT6_TRY(validateOwnUid(sample, model.mtad.next_uid));
        // The set spans the whole table, so repeats are found even when the rows are far apart.
        if (!uids.insert(sample.uid).second)
            return failure(ErrorCode::ModelInvalid, "duplicate sample uid ", sample.uid);
        BT6_TRY(validatePayloadUids(sample, model.mtad.next_uid));
        BT6_TRY(validateFrames(sample));
    }
    return Unit{};
}

Result<Unit> validateRowCounts(const Qub6Model& model)
{
    const std::size_t sampleCount = model.samples.size();
    // A set without a summary or without peaks passes, as both are optional; where present, they
    // must count exactly the samples of the table.
    if (model.summ.present && model.summ.sample_count != sampleCount)
        return failure(ErrorCode::ModelInvalid, "SUMM sample_count ", model.summ.sample_count,
                       " disagrees with the SMPL row count ", sampleCount);
    if (!model.peaks.empty() && model.peakRowCount() != sampleCount)
        return failure(ErrorCode::ModelInvalid, "PEAK holds ", model.peakRowCount(), " rows but SMPL holds ",
                       sampleCount, " samples");
    return Unit{};
}

Result<Unit> validateExtraChunk(const ExtraChunk& chunk)
{
    if (isUnknownCritical(chunk.type, chunk.flags))
        return failure(ErrorCode::UnknownCriticalChunk, "unknown chunk '", chunk.type, "' has CRITICAL set");
    if (chunk.length != chunk.bytes.size())
        return failure(ErrorCode::ModelInvalid, "preserved chunk '", chunk.type,
                       "' header length disagrees with its payload bytes");
    return Unit{};
}

} // namespace

Result<Unit> validateModel(const Qub6Model& model)
{
    // An empty set has no sample that could fail against a limit of 0, so the limit needs a check
    // of its own.
    if (model.mtad.next_uid == 0)
        return failure(ErrorCode::UidLaw, "MTAD next_uid must be >= 1");
    if (model.mtad.hash_scheme != 0)
        return failure(ErrorCode::Unsupported, "MTAD hash_scheme ", model.mtad.hash_scheme,
                       " unsupported until M7c (0 = unkeyed BLAKE2b-128)");
    BT6_TRY(validateSamples(model));
    BT6_TRY(validateRowCounts(model));
    for (const ExtraChunk& chunk : model.extra_chunks)
        BT6_TRY(validateExtraChunk(chunk));
    return Unit{};
}

} // namespace bt6::fmt
