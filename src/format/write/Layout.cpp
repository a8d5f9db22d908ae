/*
 * Turns a model and its staged payloads into one file in a fixed order: MTAD, optional SUMM, SMPL,
 * optional PEAK, early extras, AUDI, AUDT, then LGCY and late extras. The chunks before the audio
 * are encoded in memory first, because MTAD comes first yet records where the audio begins. Audio
 * is fetched one payload at a time and handed straight to the writer.
 */
#include "format/write/Layout.h"

#include "format/Failure.h"
#include "format/write/ChunkWriter.h"
#include "format/write/PayloadChecks.h"

#include <algorithm>

namespace bt6::fmt {
namespace {

using enum ChunkType;

constexpr int maxLayoutRounds = 8;

struct PlannedChunk {
    ChunkType type = MTAD;
    Bytes payload;
    // Follows the type given in the braces, so type must stay declared before flags.
    std::uint32_t flags = defaultChunkFlags(type);
    std::uint64_t uid = 0;
};

using Plan = std::vector<PlannedChunk>;

void planExtras(Plan& plan, const Qub6Model& model, bool afterAudio)
{
    for (const ExtraChunk& extra : model.extra_chunks)
        if (extra.tail == afterAudio)
            plan.push_back({extra.type, extra.bytes, extra.flags, extra.uid});
}

Result<Bytes> encodeSummary(Summ summary, std::size_t smplBytes, std::size_t peakBytes)
{
    // Both sizes come from the chunks just encoded and replace whatever the model's summary held.
    summary.smpl_bytes = smplBytes;
    summary.peak_bytes = peakBytes;
    BT6_TRY_VALUE(payload, encodeSumm(summary));
    if (payload.size() > maxSummBytes)
        return failure(ErrorCode::SummTooLarge, "SUMM payload is ", payload.size(), " bytes; the hard cap is ",
                       maxSummBytes, " (SUMM is bounded regardless of sample count)");
    return std::move(payload);
}

/// The metadata says where the audio starts, which depends on how long the metadata comes out.
Result<Bytes> settleMetadata(Mtad mtad, const Plan& following)
{
    std::uint64_t followingBytes = 0;
    // This sum must agree with how the writer frames and pads a chunk, or MTAD would name the
    // wrong start.
    for (const PlannedChunk& chunk : following)
        followingBytes += alignChunk(chunkFramingBytes + chunk.payload.size());

    mtad.head_bytes = 0;
    // Each round encodes the last guess and works out the start that results. Round one encodes 0
    // and gets, say, 4096; round two encodes 4096 and, if it gets 4096 again, returns that
    // payload. If the new number lengthens the payload past an alignment step, another round is
    // needed.
    for (int round = 0; round < maxLayoutRounds; ++round) {
        Bytes payload = encodeMtad(mtad);
        const std::uint64_t end = superblockBytes + chunkFramingBytes + payload.size();
        const std::uint64_t audioStart = alignChunk(end) + followingBytes;
        if (std::exchange(mtad.head_bytes, audioStart) != audioStart)
            continue;
        // Checked only once the size has settled, since an earlier round may have come out shorter
        // or longer.
        if (end > headRangeBytes)
            return failure(ErrorCode::MtadTooLarge, "superblock+MTAD end at byte ", end,
                           " — they must end within the first ", headRangeBytes,
                           " bytes (the two-step range read law)");
        return payload;
    }
    return failure(ErrorCode::ModelInvalid, "layout fixpoint did not converge (internal)");
}

Result<Plan> planBeforeAudio(const Qub6Model& model)
{
    // Samples and peaks are encoded first, since the summary records their sizes.
    Bytes samples = encodeSmpl(model.samples);
    BT6_TRY_VALUE(peaks, model.peaks.empty() ? Bytes{} : encodePeak(model.points_per_sample, model.peaks));

    Plan plan;
    if (model.summ.present) {
        BT6_TRY_VALUE(summary, encodeSummary(model.summ, samples.size(), peaks.size()));
        plan.push_back({SUMM, std::move(summary)});
    }
    plan.push_back({SMPL, std::move(samples)});
    if (!peaks.empty())
        plan.push_back({PEAK, std::move(peaks)});
    planExtras(plan, model, false);

    // Settled last, when everything that lies between MTAD and the audio is known, and then put in
    // front.
    BT6_TRY_VALUE(metadata, settleMetadata(model.mtad, plan));
    plan.insert(plan.begin(), {MTAD, std::move(metadata)});
    return plan;
}

Plan planAfterAudio(const Qub6Model& model)
{
    Plan plan;
    if (model.legacy_origin)
        plan.push_back({LGCY, encodeLgcy(*model.legacy_origin)});
    planExtras(plan, model, true);
    return plan;
}

Result<Unit> writePlan(ChunkWriter& writer, const Plan& plan)
{
    for (const PlannedChunk& chunk : plan)
        BT6_TRY(writer.write(chunk.type, chunk.flags, chunk.uid, chunk.payload));
    return Unit{};
}

Result<Unit> writeAudio(ChunkWriter& writer, ChunkType type, std::span<const PayloadRef> refs,
                        const PayloadFetch& fetch)
{
    for (std::size_t index = 0; index < refs.size(); ++index) {
        if (refs[index].type != type)
            continue;
        // Lives until write has returned, so a payload that points into it stays valid.
        Bytes scratch;
        BT6_TRY_VALUE(payload, fetch(index, scratch));
        BT6_TRY(writer.write(type, defaultChunkFlags(type), refs[index].uid, payload));
    }
    return Unit{};
}

std::uint32_t superblockFlags(const Qub6Model& model, std::span<const PayloadRef> refs, WriteOptions options)
{
    const bool hasTails = std::ranges::find(refs, AUDT, &PayloadRef::type) != refs.end();
    // The origin flag can come from the option alone, with no LGCY chunk in the file.
    return (hasTails ? hasTailsFlag : 0) | (model.legacy_origin || options.legacyOrigin ? legacyOriginFlag : 0);
}

} // namespace

Result<Unit> layOutAndWrite(const Qub6Model& model, std::span<const PayloadRef> refs, const PayloadFetch& fetch,
                            WriteOptions options, Qub6Sink& sink)
{
    BT6_TRY(validateModel(model));
    BT6_TRY(checkPayloadBlobs(model, refs));
    // Planned before begin because encoding can refuse too, for instance an oversized SUMM.
    BT6_TRY_VALUE(beforeAudio, planBeforeAudio(model));

    ChunkWriter writer{sink};
    BT6_TRY(writer.begin());
    BT6_TRY(writePlan(writer, beforeAudio));
    BT6_TRY(writeAudio(writer, AUDI, refs, fetch));
    BT6_TRY(writeAudio(writer, AUDT, refs, fetch));
    BT6_TRY(writePlan(writer, planAfterAudio(model)));
    return writer.finish(superblockFlags(model, refs, options));
}

} // namespace bt6::fmt
