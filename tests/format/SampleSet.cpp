#include "format/SampleSet.h"

#include "format/audio/PackedPcm.h"
#include "format/cbor/Writer.h"

#include <cmath>
#include <random>

namespace bt6::test {

using namespace fmt;

Bytes hex(std::string_view digits)
{
    std::string compact{digits};
    std::erase(compact, ' ');
    Bytes bytes;
    for (std::size_t at = 0; at < compact.size(); at += 2)
        putU8(bytes, static_cast<std::uint8_t>(std::stoi(compact.substr(at, 2), nullptr, 16)));
    return bytes;
}

Bytes packedAudio(std::size_t frames, int channels, int bits, std::uint32_t seed)
{
    std::mt19937 random{seed};
    std::uniform_real_distribution<double> hiss{-0.05, 0.05};
    Bytes packed;
    for (std::size_t i = 0; i < frames * static_cast<std::size_t>(channels); ++i) {
        const double value = 0.9 * std::sin(0.01 * static_cast<double>(i)) + hiss(random);
        if (bits == floatPcmBits)
            putF32LE(packed, static_cast<float>(value));
        else
            for (int shift = 0; shift < bits; shift += 8)
                putU8(packed, static_cast<std::uint8_t>(std::lround(std::ldexp(value, bits - 1)) >> shift));
    }
    return packed;
}

SampleSet SampleSet::everything(std::size_t framesPerSample)
{
    SampleSet set;
    set.add({Codec::Flac, 24, 2, 48000}, framesPerSample, framesPerSample / 3).setRoomPartners({4, 0, 0});
    set.add({Codec::RawPcm, 16, 1, 44100}, framesPerSample, framesPerSample / 4).peak = 0.1;
    set.add({Codec::Flac, 32, 2, 48000}, framesPerSample).extras = {{40, hex("20")}};

    Qub6Model& model = set.model;
    model.mtad.name = "Ébène";
    model.mtad.drum_type = "snare";
    model.mtad.aux_texts = {"dry", "wood"};
    model.mtad.layers = {{.id = 1, .name = "Direct", .slot = directSlot, .level = 1.0, .extras = {{9, hex("f5")}}}};
    model.mtad.articulations = {{.id = 1, .name = "Center"}};
    model.mtad.dynamics = {{.band = 1, .lower = -HUGE_VAL, .upper = 100000.0}};
    model.mtad.dynamics[0].setGroupImpulse(0.5);
    model.mtad.legacy = {.format_tag = hex("51 75 62"), .orig_file_hash = Digest128{1, 2, 3}};
    model.mtad.import_params = {.param = 250};
    model.mtad.extras = {{12, hex("82 38 63 a1 01 41 ff")}};
    model.points_per_sample = 4;
    model.peaks = Bytes(model.samples.size() * model.peakRowBytes(), 7);
    model.summ.tally(model.samples);
    model.summ.thumbnail = Bytes(thumbnailBytes, 3);
    model.summ.extras = {{15, cbor::encodeText("later")}};
    model.legacy_origin = {.legacy_version = hex("51"), .legacy_warnings = {"short"}, .extras = {{9, hex("00")}}};
    set.addExtraChunk("DESC", hex("01 02 03"), false);
    set.addExtraChunk("zzzz", hex("de ad be ef 00"), true, 99);
    return set;
}

SampleSet SampleSet::kit()
{
    SampleSet set;
    set.model.mtad.name = "Kit";
    set.model.mtad.drum_type = "snare";
    set.model.mtad.layers = {{.id = 1, .name = "Direct", .slot = directSlot}, {.id = 2, .name = "Room", .slot = 1}};
    set.model.mtad.articulations = {{.id = 1, .name = "Center"}, {.id = 2, .name = "Edge"}};
    set.model.mtad.dynamics = {{.band = 1}, {.band = 2}};
    set.model.mtad.dynamics[0].setGroupImpulse(0.5);
    set.model.mtad.dynamics[1].setGroupImpulse(0.9);
    for (std::uint64_t art : {1, 2})
        for (std::uint64_t group : {1, 2})
            for (int rr = 0; rr < 2; ++rr) {
                auto& sample = set.add({Codec::RawPcm, 16, 1, 44100}, 400);
                sample.articulation_id = art;
                sample.dynamics_band = group;
            }
    auto& room = set.add({Codec::RawPcm, 16, 1, 44100}, 400);
    room.layer_id = 2;
    room.articulation_id = 1;
    room.dynamics_band = 1;
    set.model.points_per_sample = 8;
    set.model.peaks = Bytes(set.model.samples.size() * set.model.peakRowBytes(), 10);
    return set;
}

SmplEntry& SampleSet::add(PayloadFormat format, std::size_t frames, std::size_t headFrames)
{
    std::uint64_t& nextUid = model.mtad.next_uid;
    SmplEntry& entry = model.samples.emplace_back(SmplEntry{.uid = nextUid++,
                                                            .layer_id = 1,
                                                            .articulation_id = 1,
                                                            .dynamics_band = 1,
                                                            .rate = format.sample_rate,
                                                            .bits = format.bits,
                                                            .channels = format.channels,
                                                            .frames = frames});
    const ByteSpan pcm =
        audio.emplace_back(packedAudio(frames, format.channels, format.bits, static_cast<std::uint32_t>(entry.uid)));
    const std::size_t headBytes = packedBytes(std::min(frames, headFrames), format.channels, format.bits);

    format.role = headFrames < frames ? PayloadRole::Head : PayloadRole::Whole;
    entry.audi_uid = nextUid++;
    blobs.push_back({entry.audi_uid, ChunkType::AUDI, valueOf(encodePayload(pcm.first(headBytes), format))});
    if (headFrames < frames) {
        format.role = PayloadRole::Tail;
        format.first_frame = headFrames;
        entry.audt_uid = nextUid++;
        entry.head_frames = headFrames;
        blobs.push_back({*entry.audt_uid, ChunkType::AUDT, valueOf(encodePayload(pcm.subspan(headBytes), format))});
    }
    return entry;
}

void SampleSet::addExtraChunk(const char (&type)[5], Bytes bytes, bool afterAudio, std::uint64_t uid)
{
    const std::size_t length = bytes.size();
    model.extra_chunks.push_back({ChunkType{fourCc(type)}, 0, length, uid, std::move(bytes), afterAudio});
}

std::string SampleSet::write(const std::string& name) const
{
    const std::string path = scratchPath(name);
    valueOf(writeTo(path));
    return path;
}

} // namespace bt6::test
