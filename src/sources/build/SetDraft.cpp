#include "sources/build/SetDraft.h"

#include "dsp/math/Levels.h"
#include "format/audio/PackedPcm.h"
#include "format/audio/PayloadCodec.h"
#include "sources/build/PeakEnvelope.h"

#include <algorithm>

namespace bt6::fmt {
namespace {

void describeAudio(SmplEntry& entry, const lib::WavData& audio, Codec codec)
{
    entry.rate = audio.sampleRate;
    entry.bits = audio.bitsPerSample;
    entry.channels = audio.channels;
    entry.frames = audio.frames;
    entry.codec = static_cast<std::uint64_t>(codec);
    entry.plain_hash = blake2b128(audio.bytes);
}

Result<PayloadBlob> encodePart(std::uint64_t uid, const lib::WavData& audio, Codec codec, PayloadRole role,
                               std::uint64_t first, std::uint64_t end)
{
    const PayloadFormat format{codec,
                               static_cast<std::uint16_t>(audio.bitsPerSample),
                               static_cast<std::uint16_t>(audio.channels),
                               static_cast<std::uint32_t>(audio.sampleRate),
                               role,
                               first};
    BT6_TRY_VALUE(bytes, encodePayload(audio.pcm(first, end), format));
    return PayloadBlob{uid, role == PayloadRole::Tail ? ChunkType::AUDT : ChunkType::AUDI, std::move(bytes)};
}

} // namespace

Result<Unit> SetDraft::addSample(SmplEntry entry, const lib::WavData& audio, const SampleStorage& storage)
{
    const Codec codec = isIntegerPcm(audio.bitsPerSample) && audio.frames > 0 ? storage.codec : Codec::RawPcm;
    entry.uid = entry.audi_uid = model.mtad.next_uid++;
    describeAudio(entry, audio, codec);
    if (storage.headMs)
        entry.head_frames =
            splitHeadTail(audio.frames, static_cast<std::uint32_t>(audio.sampleRate), *storage.headMs).head_frames;
    const std::uint64_t headFrames = entry.head_frames.value_or(audio.frames);
    const bool isSplit = headFrames < audio.frames;
    if (isSplit)
        entry.audt_uid = entry.uid;

    if (storage.withPayloads) {
        BT6_TRY_VALUE(
            head, encodePart(entry.uid, audio, codec, isSplit ? PayloadRole::Head : PayloadRole::Whole, 0, headFrames));
        blobs.push_back(std::move(head));
        if (isSplit) {
            BT6_TRY_VALUE(tail, encodePart(entry.uid, audio, codec, PayloadRole::Tail, headFrames, audio.frames));
            blobs.push_back(std::move(tail));
        }
    }

    const std::vector<float> values = audio.toFloat();
    if (!entry.peak)
        entry.peak = dsp::peakAbs(values);
    sources::PeakEnvelope envelope(model.points_per_sample, audio.frames);
    envelope.add(values, audio.channels);
    putBytes(model.peaks, envelope.row());
    model.samples.push_back(std::move(entry));
    return Unit{};
}

void SetDraft::defineEvenBands(int bandCount)
{
    std::vector<int> uppers = evenBoundaries(bandCount);
    uppers.push_back(dynamicsScale);
    double lower = 0.0;
    for (const int upper : uppers) {
        DynamicsEntry entry{model.mtad.dynamics.size() + 1, lower, static_cast<double>(upper) / dynamicsScale};
        entry.setGroupImpulse((static_cast<double>(entry.band) - 0.5) / bandCount);
        lower = *entry.upper;
        model.mtad.dynamics.push_back(std::move(entry));
    }
}

void SetDraft::summarise()
{
    model.summ.tally(model.samples);
    const auto loudest = std::ranges::max_element(model.samples, {}, &SmplEntry::peak) - model.samples.begin();
    const auto row = ByteSpan(model.peaks).subspan(static_cast<std::size_t>(loudest) * model.peakRowBytes());
    std::vector<float> extremes;
    for (const std::uint8_t byte : row.first(model.peakRowBytes()))
        extremes.push_back(static_cast<std::int8_t>(byte) / sources::PeakEnvelope::fullScale);
    sources::PeakEnvelope thumbnail(thumbnailBytes / bytesPerPeakPoint, extremes.size());
    thumbnail.add(extremes, 1);
    model.summ.thumbnail = thumbnail.row();
}

std::vector<int> evenBoundaries(int bandCount)
{
    std::vector<int> boundaries;
    for (int band = 1; band < bandCount; ++band)
        boundaries.push_back((2 * dynamicsScale * band + bandCount) / (2 * bandCount));
    return boundaries;
}

Result<PayloadBlob> storeWholeAndRaw(SmplEntry& entry, const lib::WavData& audio)
{
    describeAudio(entry, audio, Codec::RawPcm);
    entry.audt_uid.reset();
    entry.head_frames.reset();
    return encodePart(entry.audi_uid, audio, Codec::RawPcm, PayloadRole::Whole, 0, audio.frames);
}

} // namespace bt6::fmt
