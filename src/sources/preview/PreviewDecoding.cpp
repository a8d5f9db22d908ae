/*
 * Turns one sample of a set, on disk or in memory, into interleaved floats. The first bytes of a
 * file decide between the version-6 and the legacy route, and both pick their sample by the same
 * rule. Version-6 audio is either read as a playback region through a sample source, or decoded
 * from its AUDI payload and an optional AUDT tail. Previews put up with a bad tail and cut to the
 * budget, while complete decodes refuse both. The PRVW clips have their own route with stricter
 * limits.
 */
#include "sources/preview/PreviewDecoding.h"

#include "format/Failure.h"
#include "format/Qub6SampleSource.h"
#include "format/audio/PackedPcm.h"
#include "format/audio/PayloadCodec.h"
#include "sources/instrument/RoomChannel.h"
#include "sources/legacy/LegacyReader.h"
#include "sources/readers/MemorySampleSource.h"
#include "sources/readers/ReadFrames.h"

namespace bt6::lib {
namespace {

using namespace fmt;
using enum ErrorCode;

// Summed over the PRVW chunks of a set, while the two limits below hold for a single clip.
constexpr std::size_t mostPreviewClipBytes = 524288;
constexpr unsigned mostPreviewClipChannels = 2, mostPreviewClipSeconds = 2;

struct DecodedPayload {
    PayloadHead head;
    Bytes pcm;
};

Error overBudget()
{
    return failure(ChunkReadPolicyBytes, "complete source audio exceeds the editing budget");
}

Error incompleteAudio()
{
    return failure(ModelInvalid, "incomplete source audio");
}

Error emptyDecode()
{
    return failure(ModelInvalid, "empty preview decode");
}

/// The numbered sample; else the first that qualifies; else the first.
template <class Sample>
Result<std::uint32_t> chooseSample(const std::vector<Sample>& samples, int sampleNumber, auto qualifies)
{
    // Compares by value across signed and unsigned, so a negative number is not taken for a huge
    // one and goes on to the search. Of 3 samples, number 3 gives index 2 and number 4 is refused.
    if (samples.empty() || std::cmp_greater(sampleNumber, samples.size()))
        return failure(ModelInvalid, "qub has no such sample");
    if (sampleNumber >= 1)
        return static_cast<std::uint32_t>(sampleNumber - 1);
    // When nothing qualifies, as in a set where every sample is muted, index 0 is still returned,
    // so a set with samples always yields one.
    const auto found = std::ranges::find_if(samples, qualifies);
    return static_cast<std::uint32_t>(found == samples.end() ? 0 : found - samples.begin());
}

Result<PreviewAudio> decodeRegion(stream::TailReader& source, std::uint32_t sample, const SmplEntry& entry, int bits,
                                  std::uint32_t rate, std::uint64_t budgetBytes, std::string_view readFailure)
{
    const auto channels = static_cast<int>(source.numChannels(sample));
    const std::uint64_t frames = source.numFrames(sample);
    const std::uint64_t start = entry.playback_start.value_or(0), end = entry.playback_end.value_or(frames);
    // The end is exclusive. This check must come before the subtraction below, which is unsigned
    // and would wrap if the start lay past the end.
    if (start >= end || end > frames)
        return failure(ModelInvalid, "invalid sample playback bounds");
    // The budget counts packed PCM, not floats: 12582912 bytes at 4 bytes a frame allow 3145728
    // frames. A budget smaller than one frame gives 0 and is reported as an empty decode.
    const std::uint64_t count = std::min(budgetBytes / packedBytes(1, channels, bits), end - start);
    if (count == 0)
        return emptyDecode();
    const stream::FramesRead audio = stream::readFrames(source, sample, start, count);
    // The count already lies within the bounds, so fewer frames mean a failed read and not the end
    // of the sample.
    if (audio.frames != count)
        return failure(ReadIo, readFailure);
    return PreviewAudio{stream::interleave(audio.channels), channels, static_cast<int>(rate)};
}

Result<DecodedPayload> decodeBody(const PayloadHead& head, ByteSpan payload)
{
    // The codec gets only the bytes behind the head, so the callers parse the head from the same
    // payload first.
    BT6_TRY_VALUE(pcm, decodePayloadBody(head.codec, payload.subspan(payloadHeadBytes), head.geometry()));
    return DecodedPayload{head, std::move(pcm)};
}

Result<DecodedPayload> readWholePayload(const Qub6File& file, ChunkType type, std::uint64_t uid)
{
    const ChunkRef* chunk = file.findChunk(type, uid);
    if (chunk == nullptr)
        return incompleteAudio();
    BT6_TRY_VALUE(payload, file.readChunk(*chunk));
    BT6_TRY_VALUE(head, parsePayloadHead(payload));
    return decodeBody(head, payload);
}

// Reads just the head of a chunk, so that the decoded size is known before the body is loaded or
// decoded.
Result<std::uint64_t> declaredPlainBytes(const Qub6File& file, ChunkType type, std::uint64_t uid)
{
    const ChunkRef* chunk = file.findChunk(type, uid);
    if (chunk == nullptr)
        return incompleteAudio();
    BT6_TRY_VALUE(payload, file.openChunkPayload(*chunk));
    Bytes start(payloadHeadBytes);
    BT6_TRY_VALUE(arrived, payload.readAt(0, start));
    if (arrived < start.size())
        return failure(ChunkTruncated, "source audio header truncated");
    BT6_TRY_VALUE(head, parsePayloadHead(start));
    return head.plain_bytes;
}

Result<DecodedPayload> readFirstPayload(const Qub6File& file, const SmplEntry& entry)
{
    // Whatever went wrong, the caller gets the same AUDI error in place of the detailed one.
    auto payload = readWholePayload(file, ChunkType::AUDI, entry.audi_uid);
    return payload ? std::move(payload) : failure(ModelInvalid, "AUDI payload unreadable");
}

// Payloads can be joined byte for byte only when their frames are packed alike. The sample rate is
// not compared here; readComplete checks it separately, and readForPreview does without.
bool haveSameFrames(const PayloadHead& a, const PayloadHead& b)
{
    return a.bits == b.bits && a.channels == b.channels;
}

/// A tail that is damaged or of another shape is left out.
Result<DecodedPayload> readForPreview(const Qub6File& file, const SmplEntry& entry, std::uint64_t budgetBytes)
{
    BT6_TRY_VALUE(audio, readFirstPayload(file, entry));
    // Once the first payload fills the budget, the tail is not even read, because toAudio would
    // cut it off again. A tail that is appended may pass the budget, and toAudio then trims the
    // sum.
    if (entry.audt_uid && audio.pcm.size() < budgetBytes)
        if (const auto tail = readWholePayload(file, ChunkType::AUDT, *entry.audt_uid);
            tail && haveSameFrames(audio.head, tail->head))
            putBytes(audio.pcm, tail->pcm);
    return std::move(audio);
}

Result<DecodedPayload> readComplete(const Qub6File& file, const SmplEntry& entry, std::uint64_t budgetBytes)
{
    // Both declared sizes are compared with the budget before either body is decoded, so an
    // oversized sample is refused without the cost of decoding it.
    BT6_TRY_VALUE(headBytes, declaredPlainBytes(file, ChunkType::AUDI, entry.audi_uid));
    BT6_TRY_VALUE(tailBytes,
                  entry.audt_uid ? declaredPlainBytes(file, ChunkType::AUDT, *entry.audt_uid) : std::uint64_t{0});
    if (headBytes + tailBytes > budgetBytes)
        return overBudget();

    BT6_TRY_VALUE(audio, readFirstPayload(file, entry));
    const PayloadHead& head = audio.head;
    if (entry.audt_uid) {
        const auto tail = readWholePayload(file, ChunkType::AUDT, *entry.audt_uid);
        if (!tail)
            return failure(ReadIo, "complete source tail is unreadable");
        // The tail has to continue exactly where the first payload ends: after 1000 frames its
        // first_frame must be 1000. A gap or an overlap would shift everything behind the joint.
        if (!haveSameFrames(head, tail->head) || tail->head.sample_rate != head.sample_rate ||
            tail->head.first_frame != head.frames)
            return failure(ModelInvalid, "source tail geometry mismatch");
        putBytes(audio.pcm, tail->pcm);
    }

    // The heads only declared their sizes, so the decoded bytes are counted again. An entry that
    // states no frame count is compared with the count itself and passes.
    const std::uint64_t frames = audio.pcm.size() / packedBytes(1, head.channels, head.bits);
    if (audio.pcm.size() != headBytes + tailBytes || entry.frames.value_or(frames) != frames)
        return incompleteAudio();
    return std::move(audio);
}

PreviewAudio toAudio(const DecodedPayload& payload, std::uint64_t budgetBytes)
{
    // The budget is applied to the PCM bytes and the division rounds down, so 10 bytes of 3-byte
    // values give 3 floats.
    std::vector<float> values(std::min(payload.pcm.size(), budgetBytes) / packedBytes(1, 1, payload.head.bits));
    pcmToFloat(payload.pcm, payload.head.bits, values);
    return {std::move(values), payload.head.channels, static_cast<int>(payload.head.sample_rate)};
}

Result<PreviewAudio> decodeVersion6(const std::string& path, const PreviewSelector& selector, std::uint64_t budgetBytes,
                                    DecodeMode mode)
{
    BT6_TRY_VALUE(file, Qub6File::open(path));
    // Without an articulation, an unmuted sample on room channel 0 is wanted. With one, the ids
    // must match, and an entry without an id counts as articulation 0. A sample number skips this
    // test, so a muted sample can be chosen by its number.
    BT6_TRY_VALUE(sample, chooseSample(file.model().samples, selector.sampleNumber, [&](const SmplEntry& entry) {
                      return !entry.muted.value_or(false) &&
                             (selector.articulation < 0
                                  ? sources::roomChannelOf(file.model(), entry) == 0
                                  : std::cmp_equal(entry.articulation_id.value_or(0), selector.articulation));
                  }));

    // Has to be a copy: the file is moved into the sample source below, while the entry is still
    // needed for its bounds.
    const SmplEntry entry = file.model().samples[sample];
    // Playback bounds matter to previews only. A complete decode ignores them and returns the
    // sample from its first frame.
    if (mode == DecodeMode::Preview && (entry.playback_start || entry.playback_end)) {
        BT6_TRY_VALUE(source, Qub6SampleSource::open(std::move(file)));
        return decodeRegion(*source, sample, entry, source->bits(sample), source->sampleRate(sample), budgetBytes,
                            "cannot read sample playback region");
    }
    // Both readers take the same arguments, so the mode merely picks the function.
    BT6_TRY_VALUE(payload, (mode == DecodeMode::Preview ? readForPreview : readComplete)(file, entry, budgetBytes));
    return toAudio(payload, budgetBytes);
}

Result<PreviewAudio> decodeLegacy(const std::string& path, const PreviewSelector& selector)
{
    const LegacyReadResult read = readLegacyQub(path);
    if (!read.qub)
        return failure(ModelInvalid, read.error);
    // The same choice as for version 6, with the room slot in place of the room channel and the
    // excluded flag in place of the muted one.
    BT6_TRY_VALUE(sample, chooseSample(read.qub->samples, selector.sampleNumber, [&](const LegacySample& candidate) {
                      return !candidate.excluded &&
                             (selector.articulation < 0 ? candidate.roomSlot == 0
                                                        : candidate.articulation == selector.articulation);
                  }));

    const auto file = fs::openReadDescriptor(path);
    if (!file)
        return failure(ReadIo, "cannot open '", path, "'");
    const LegacySampleAudio audio = readLegacySampleAudio(file, *read.qub, sample, &legacyBlobDecoder());
    if (!audio.error.empty())
        return failure(ModelInvalid, audio.error);
    // The channel count comes from the decoded planes, so it always fits the interleaved data.
    return PreviewAudio{stream::interleave(audio.channels), static_cast<int>(audio.channels.size()),
                        read.qub->samples[sample].sampleRate};
}

Result<const ExtraChunk*> choosePreviewClip(const Qub6Model& model, const PreviewSelector& selector)
{
    std::vector<const ExtraChunk*> clips;
    std::size_t totalBytes = 0;
    for (const ExtraChunk& chunk : model.extra_chunks) {
        if (chunk.type == ChunkType::PRVW) {
            clips.push_back(&chunk);
            totalBytes += chunk.bytes.size();
        }
    }
    // Clips that would not be chosen count too: two of 300000 bytes make 600000, and the set is
    // refused although each would fit alone.
    if (totalBytes > mostPreviewClipBytes)
        return failure(ModelInvalid, "PRVW payloads total ", totalBytes, " bytes; the law allows ",
                       mostPreviewClipBytes, " per qub");

    std::optional<std::uint64_t> articulation;
    if (std::cmp_greater(selector.sampleNumber, model.samples.size()))
        return failure(ModelInvalid, "qub has no such sample");
    // The sample number wins here as well, but only to look up its articulation. A sample without
    // an articulation id leaves the wish empty, which no clip matches.
    if (selector.sampleNumber >= 1)
        articulation = model.samples[static_cast<std::size_t>(selector.sampleNumber - 1)].articulation_id;
    else if (selector.articulation >= 0)
        articulation = selector.articulation;

    if (clips.empty())
        return failure(ModelInvalid, "qub has no preview clip");
    // False sorts before true, so a clip whose uid equals the articulation comes first, and
    // otherwise the lowest uid wins. With uids 3, 5 and 9, articulation 5 gives clip 5, while
    // articulation 7 or none gives clip 3.
    return std::ranges::min(clips, {},
                            [&](const ExtraChunk* clip) { return std::pair(clip->uid != articulation, clip->uid); });
}

Result<DecodedPayload> decodePreviewPayload(const ExtraChunk& clip)
{
    const auto invalid = [&](const auto&... parts) {
        return failure(PayloadHeadInvalid, "PRVW uid ", clip.uid, parts...);
    };
    if (clip.bytes.size() < payloadHeadBytes)
        return invalid(" payload is ", clip.bytes.size(), " bytes; the PCMA head alone is ", payloadHeadBytes);
    BT6_TRY_VALUE(head, parsePayloadHead(clip.bytes));
    if (head.role != PayloadRole::Whole)
        return invalid(" is not a whole payload");
    if (head.channels > mostPreviewClipChannels)
        return invalid(" has ", head.channels, " channels; the law allows ", mostPreviewClipChannels);
    // Two seconds exactly still pass: at 48000 Hz that is 96000 frames, and 96001 are refused. The
    // limit is checked on the head, before the body is decoded.
    if (head.frames > mostPreviewClipSeconds * head.sample_rate)
        return invalid(" is ", head.frames, " frames at ", head.sample_rate, " Hz; the law allows ",
                       mostPreviewClipSeconds, " s");
    return decodeBody(head, clip.bytes);
}

} // namespace

// The magic alone decides, so that a set cut short is refused for what it is.
bool isQub6File(const std::string& path)
{
    Bytes start(sampleSetMagic.size());
    const auto file = fs::openReadDescriptor(path);
    // A file that cannot be opened or read this far counts as not version 6, so decodeQubSample
    // hands it to the legacy reader, whose error is then reported.
    return file && file.preadAll(start, 0) && startsWithSampleSetMagic(start);
}

Result<PreviewAudio> decodeQubSample(const std::string& path, const PreviewSelector& selector,
                                     std::uint64_t budgetBytes, DecodeMode mode)
{
    auto audio = isQub6File(path) ? decodeVersion6(path, selector, budgetBytes, mode) : decodeLegacy(path, selector);
    // Errors pass through unchanged. A success without samples becomes an error, so that callers
    // need not handle empty audio.
    return audio && audio->samples.empty() ? emptyDecode() : std::move(audio);
}

Result<PreviewAudio> decodeMemoryPreview(MemorySampleSource& source)
{
    const auto& samples = source.sharedModel()->samples;
    // Number 0 always leads to the search, so a source whose samples are all muted plays its first
    // one.
    BT6_TRY_VALUE(sample,
                  chooseSample(samples, 0, [](const SmplEntry& entry) { return !entry.muted.value_or(false); }));
    const DecodeGeometry shape = source.geometry(sample);
    return decodeRegion(source, sample, samples[sample], shape.bits, shape.sample_rate, previewBudgetBytes,
                        "preview read failed");
}

Result<PreviewAudio> decodeQubPreviewClip(const std::string& path, const PreviewSelector& selector,
                                          std::uint64_t budgetBytes)
{
    BT6_TRY_VALUE(file, Qub6File::open(path));
    BT6_TRY_VALUE(clip, choosePreviewClip(file.model(), selector));
    // The chosen clip points into the model of the file, so the file must stay alive until the
    // payload is decoded.
    BT6_TRY_VALUE(payload, decodePreviewPayload(*clip));
    PreviewAudio audio = toAudio(payload, budgetBytes);
    if (audio.samples.empty())
        return failure(ModelInvalid, "empty PRVW decode");
    return audio;
}

} // namespace bt6::lib
