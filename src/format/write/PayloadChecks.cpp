/*
 * Matches samples with payload blobs through a table of use counts. Staging enters each blob with
 * a count of 0, each sample reference adds 1, and every count must then be exactly 1. The first
 * breach ends the check with its error.
 */
#include "format/write/PayloadChecks.h"

#include "format/Failure.h"

#include <map>

namespace bt6::fmt {
namespace {

/// How many samples name each staged payload.
using UseCounts = std::map<std::pair<ChunkType, std::uint64_t>, std::size_t>;

Result<Unit> stage(UseCounts& uses, const PayloadRef& ref, std::uint64_t nextUid)
{
    if (!isAudioChunk(ref.type))
        return failure(ErrorCode::ModelInvalid, "payload blob type must be AUDI or AUDT (got '", ref.type, "')");
    if (ref.uid == 0)
        return failure(ErrorCode::UidLaw, "payload blob uid 0 is reserved");
    // Valid uids run from 1 to nextUid - 1: with nextUid 5, uid 4 passes and 5 is refused.
    if (ref.uid >= nextUid)
        return failure(ErrorCode::UidLaw, "payload blob uid ", ref.uid, " >= MTAD.next_uid ", nextUid);
    // The key includes the type, so an AUDI and an AUDT blob may share a uid. A new entry starts
    // at 0; an existing one is left alone and reported.
    if (!uses.try_emplace({ref.type, ref.uid}).second)
        return failure(ErrorCode::ModelInvalid, "duplicate payload blob ('", ref.type, "', uid ", ref.uid, ")");
    return Unit{};
}

Result<Unit> countUse(UseCounts& uses, const SmplEntry& sample, ChunkType type, std::uint64_t uid)
{
    // Looked up with find, because operator[] would add the missing payload and hide the error.
    const auto staged = uses.find({type, uid});
    if (staged == uses.end())
        return failure(ErrorCode::ModelInvalid, "sample uid ", sample.uid, " references ", type, " uid ", uid,
                       " but no such payload blob was staged");
    ++staged->second;
    return Unit{};
}

} // namespace

Result<Unit> checkPayloadBlobs(const Qub6Model& model, std::span<const PayloadRef> refs)
{
    UseCounts uses;
    for (const PayloadRef& ref : refs)
        BT6_TRY(stage(uses, ref, model.mtad.next_uid));
    for (const SmplEntry& sample : model.samples) {
        BT6_TRY(countUse(uses, sample, ChunkType::AUDI, sample.audi_uid));
        if (sample.audt_uid)
            BT6_TRY(countUse(uses, sample, ChunkType::AUDT, *sample.audt_uid));
    }

    // Shared payloads are reported before unused ones, whatever their order in the map.
    for (const auto& [payload, count] : uses)
        if (count > 1)
            return failure(ErrorCode::ModelInvalid, "payload ('", payload.first, "', uid ", payload.second,
                           ") referenced by more than one sample");
    for (const auto& [payload, count] : uses)
        if (count == 0)
            return failure(ErrorCode::ModelInvalid, "staged payload ('", payload.first, "', uid ", payload.second,
                           ") is referenced by no sample");
    return Unit{};
}

} // namespace bt6::fmt
