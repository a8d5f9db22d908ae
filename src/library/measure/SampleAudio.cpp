/*
 * Reads audio payloads from a set file or from memory through one `ReadAt` function and unpacks
 * raw or FLAC frames to packed PCM. A payload's head is parsed on opening, since reading needs its
 * codec, channels and bits. The prefix readers join the played parts of a sample's head and tail
 * chunks into one mono clip. Errors travel up as results until `orSilence` turns them into an
 * empty clip, and the bytes read are added to the caller's tally on the way.
 */
#include "library/measure/SampleAudio.h"

#include "format/Failure.h"
#include "format/audio/FlacStreamCursor.h"
#include "format/audio/PackedPcm.h"

#include <cmath>
#include <numeric>

namespace bt6::lib {

using namespace fmt;

namespace {

Error missingChunk()
{
    return failure(ErrorCode::ModelInvalid, "missing measurement audio chunk");
}

std::vector<float> mixToMono(std::span<const float> interleaved, int channels)
{
    // An incomplete last frame is dropped: five stereo values give two frames. `channels` has to
    // be above zero.
    std::vector<float> mono(interleaved.size() / static_cast<std::size_t>(channels));
    auto frame = interleaved.begin();
    for (float& sample : mono) {
        sample = std::accumulate(frame, frame + channels, 0.0f) / static_cast<float>(channels);
        frame += channels;
    }
    return mono;
}

std::vector<float> toFloat(ByteSpan pcm, int bits)
{
    // Fewer than 8 bits would divide by zero here.
    std::vector<float> values(pcm.size() / static_cast<std::size_t>(bits / 8));
    pcmToFloat(pcm, bits, values);
    return values;
}

Result<Unit> appendPlayedFrames(Pa6& prefix, const SmplEntry& sample, OpenPayload& payload)
{
    const PayloadHead& head = payload.head();
    // Playback limits count from the start of the sample, payload reads from the start of the
    // payload. If a tail begins at frame 48000 and playback at 50000, reading starts at the tail's
    // frame 2000.
    const std::uint64_t payloadEnd = head.first_frame + head.frames;
    const std::uint64_t start = std::max(sample.playback_start.value_or(0), head.first_frame);
    const std::uint64_t end = std::min(payloadEnd, sample.playback_end.value_or(sample.frames.value_or(payloadEnd)));
    // Head and tail share this room. At 48000 Hz and five seconds it is 240000 frames, so a head
    // that gave 200000 leaves 40000. A call adds no more than the room, and the tail has the same
    // rate, so the subtraction cannot wrap.
    const std::uint64_t room = longestAnalysisInputSeconds * std::uint64_t{head.sample_rate} - prefix.samples.size();
    // A payload that lies wholly outside the played range adds nothing and is no error.
    if (start >= end || room == 0)
        return Unit{};

    BT6_TRY_VALUE(pcm, payload.read(start - head.first_frame, static_cast<std::uint32_t>(std::min(end - start, room))));
    std::vector<float> values = toFloat(pcm, head.bits);
    // Rounding restores the whole number before it is divided: 16384/32767 becomes 0.5.
    if (head.bits == 16) // scaled by a power of two, like the other widths
        for (float& value : values)
            value = std::round(value * 32767.0f) / 32768.0f;
    const auto mono = mixToMono(values, head.channels);
    prefix.samples.insert(prefix.samples.end(), mono.begin(), mono.end());
    return Unit{};
}

// The tail has to begin at the very frame where the head ends, as the two are joined without a gap
// or an overlap.
bool continues(const PayloadHead& head, const PayloadHead& tail)
{
    return tail.sample_rate == head.sample_rate && tail.bits == head.bits && tail.channels == head.channels &&
           tail.first_frame == head.first_frame + head.frames;
}

Result<Pa6> decodeMeasurementPrefix(const SmplEntry& sample, const auto& origin)
{
    ReadTally tally;
    BT6_TRY_VALUE(start, OpenPayload::open(origin, ChunkType::AUDI, sample.audi_uid, tally));
    Pa6 prefix{.sampleRate = static_cast<int>(start.head().sample_rate)};
    if (prefix.sampleRate < lowestAnalysisInputRate || prefix.sampleRate > highestAnalysisInputRate ||
        start.head().channels > 2)
        return failure(ErrorCode::GeometryMismatch, "unsupported measurement audio geometry");
    BT6_TRY(appendPlayedFrames(prefix, sample, start));

    // A tail that is missing or does not fit fails the whole sample; the head's frames are not
    // used alone.
    if (sample.audt_uid) {
        BT6_TRY_VALUE(tail, OpenPayload::open(origin, ChunkType::AUDT, *sample.audt_uid, tally));
        if (!continues(start.head(), tail.head()))
            return failure(ErrorCode::GeometryMismatch, "measurement tail geometry mismatch");
        BT6_TRY(appendPlayedFrames(prefix, sample, tail));
    }
    return prefix;
}

Pa6 orSilence(Result<Pa6> prefix)
{
    return prefix ? std::move(*prefix) : Pa6{};
}

} // namespace

/// The bytes after the payload's head.
class OpenPayload::Body final : public FlacPayloadSource {
public:
    Body(ReadAt reader, std::uint64_t bytes, ReadTally& spent) : readAt(std::move(reader)), length(bytes), tally(spent)
    {}

    Result<std::size_t> read(std::uint64_t offset, std::span<std::uint8_t> destination) override
    {
        // Callers count from the first byte after the head, the underlying reader from the start
        // of the payload.
        BT6_TRY_VALUE(count, readAt(payloadHeadBytes + offset, destination));
        tally.bytes += count;
        return count;
    }

    std::uint64_t size() const override { return length; }

private:
    ReadAt readAt;
    std::uint64_t length;
    ReadTally& tally;
};

Result<OpenPayload> OpenPayload::open(const Qub6File& file, ChunkType type, std::uint64_t uid, ReadTally& tally)
{
    const ChunkRef* chunk = file.findChunk(type, uid);
    if (chunk == nullptr)
        return missingChunk();
    BT6_TRY_VALUE(range, file.openChunkPayload(*chunk));
    // `bind_front` stores its own copy of the range, so the reader outlasts this function.
    return open(std::bind_front(&PayloadRange::readAt, range), range.length, tally);
}

Result<OpenPayload> OpenPayload::open(std::span<const PayloadBlob> blobs, ChunkType type, std::uint64_t uid,
                                      ReadTally& tally)
{
    const auto blob = std::ranges::find_if(blobs, [&](const auto& each) { return each.type == type && each.uid == uid; });
    if (blob == blobs.end())
        return missingChunk();
    return open(std::bind_front(&MemoryFlacSource::read, MemoryFlacSource(blob->bytes)), blob->bytes.size(), tally);
}

Result<OpenPayload> OpenPayload::open(ReadAt readAt, std::uint64_t length, ReadTally& tally)
{
    std::array<std::uint8_t, payloadHeadBytes> bytes{};
    BT6_TRY_VALUE(count, readAt(0, bytes));
    // A short read arrives as a success with a smaller count. Without this check the zeros left in
    // the array would be parsed as part of the head.
    if (count < bytes.size())
        return failure(ErrorCode::ChunkTruncated, "measurement audio head truncated");
    tally.bytes += count;
    BT6_TRY_VALUE(parsed, parsePayloadHead(bytes));

    OpenPayload payload;
    payload.payloadHead = parsed;
    payload.body = std::make_shared<Body>(std::move(readAt), length - payloadHeadBytes, tally);
    payload.tally = &tally;
    return payload;
}

Result<Bytes> OpenPayload::read(std::uint64_t first, std::uint32_t count)
{
    // One call counts as one read, however often the FLAC cursor asks for bytes; reading the head
    // adds bytes only.
    ++tally->reads;
    Bytes pcm;
    if (head().codec == Codec::RawPcm) {
        // Raw frames have a fixed size, so a frame number turns straight into an offset: frame
        // 1000 of 24-bit stereo lies at byte 6000.
        pcm.resize(packedBytes(count, head().channels, head().bits));
        BT6_TRY_VALUE(copied, body->read(packedBytes(first, head().channels, head().bits), pcm));
        if (copied < pcm.size())
            return failure(ErrorCode::ChunkTruncated, "measurement PCM prefix truncated");
        return pcm;
    }

    // The cursor is new for each call, so reads may come in any order.
    FlacStreamCursor cursor;
    BT6_TRY(cursor.open(*body, head()));
    BT6_TRY_VALUE(frames, cursor.readFrames(first, count, pcm));
    if (frames < count)
        return failure(ErrorCode::ChunkTruncated, "measurement FLAC prefix truncated");
    return pcm;
}

std::vector<float> decodeToMono(ByteSpan pcm, int bits, int channels)
{
    // These limits keep both divisors, the bytes in a value and the channels, above zero.
    return bits < 8 || channels < 1 ? std::vector<float>{} : mixToMono(toFloat(pcm, bits), channels);
}

Pa6 readSamplePrefix(const SmplEntry& sample, std::span<const PayloadBlob> blobs)
{
    return orSilence(decodeMeasurementPrefix(sample, blobs));
}

Pa6 readStoredPrefix(const SmplEntry& sample, const Qub6File& file)
{
    return orSilence(decodeMeasurementPrefix(sample, file));
}

bool isRoomLayer(const LayerEntry& layer) noexcept
{
    // A layer without a slot counts as direct, and so does one whose slot lies beyond the room
    // partners.
    const std::uint64_t slot = layer.slot.value_or(directSlot);
    return slot != directSlot && slot <= RoomPartners{}.size();
}

} // namespace bt6::lib
