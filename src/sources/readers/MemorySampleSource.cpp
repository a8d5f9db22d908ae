/*
 * Serves float frames from packed PCM payloads that are already in memory. Creation resolves each
 * sample entry of the model to a view of its payload, in model order, and a read slices that view
 * and has unpackFrames spread it over the channels. The views point into the shared blob list, so
 * the source holds that list for as long as it lives.
 */
#include "sources/readers/MemorySampleSource.h"

#include "format/audio/PackedPcm.h"
#include "sources/readers/ReadFrames.h"

#include <algorithm>

namespace bt6::fmt {

Result<std::shared_ptr<MemorySampleSource>> MemorySampleSource::create(const Qub6Model& model, Blobs blobs)
{
    if (!blobs)
        return Error{ErrorCode::ModelInvalid, "no audio payloads"};
    std::shared_ptr<MemorySampleSource> source(new MemorySampleSource);
    source->blobs = std::move(blobs);
    source->model = std::make_shared<const Qub6Model>(model);
    for (const SmplEntry& entry : model.samples) {
        BT6_TRY_VALUE(sample, source->locate(entry));
        source->samples.push_back(sample);
    }
    return source;
}

Result<MemorySampleSource::PlainSample> MemorySampleSource::locate(const SmplEntry& entry) const
{
    // The search runs from the back, so of several AUDI blobs with one uid the last in the list
    // wins.
    const auto blob = std::find_if(blobs->rbegin(), blobs->rend(), [&](const PayloadBlob& candidate) {
        return candidate.type == ChunkType::AUDI && candidate.uid == entry.audi_uid;
    });
    // The size test has to come before the head is parsed and cut off, since both rely on a whole
    // head being there.
    if (blob == blobs->rend() || entry.audt_uid || blob->bytes.size() < payloadHeadBytes)
        return Error{ErrorCode::ModelInvalid, "plain audio payload missing"};

    BT6_TRY_VALUE(head, parsePayloadHead(blob->bytes));
    const ByteSpan pcm = ByteSpan(blob->bytes).subspan(payloadHeadBytes);
    // The size must match the head exactly, which lets read slice by frame without checking the
    // payload's bounds again.
    if (head.codec != Codec::RawPcm || head.channels > 2 ||
        pcm.size() != packedBytes(head.frames, head.channels, head.bits))
        return Error{ErrorCode::ModelInvalid, "plain audio payload geometry"};
    return PlainSample{pcm, head.geometry()};
}

DecodeGeometry MemorySampleSource::geometry(std::uint32_t sample) const
{
    return sample < samples.size() ? samples[sample].geometry : DecodeGeometry{};
}

stream::TailReader::ReadStatus MemorySampleSource::read(std::uint32_t sample, std::uint64_t first, std::uint32_t count,
                                                        stream::ChannelSpan destination)
{
    const DecodeGeometry shape = geometry(sample);
    // This also turns away an unknown sample, whose geometry has no frames, so the index into
    // `samples` below is valid.
    if (first >= shape.frames)
        return {Status::OutOfRange, 0};
    // With 1000 frames, a `first` of 900 and a `count` of 200 give 100 frames. The result never
    // exceeds `count`, so the cast loses nothing.
    const auto frames = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, shape.frames - first));
    stream::unpackFrames(samples[sample].pcm.subspan(packedBytes(first, shape.channels, shape.bits)), shape.bits,
                         shape.channels, frames, destination);
    return {Status::Delivered, frames};
}

} // namespace bt6::fmt
