/*
 * Codes packed PCM as a complete FLAC stream in memory. After the arguments are checked, a
 * `FlacEncoder` plans a seek table, configures libFLAC, feeds it the audio in portions and
 * finishes, while libFLAC writes through the callbacks of `MemoryOutput`. The order is fixed:
 * settings and metadata must be in place before init, and the bytes are complete only after
 * finish. Each encoder serves one call, because `encode` adds to the seek points and moves the
 * output away.
 */
#include "format/Failure.h"
#include "format/audio/FlacCodec.h"
#include "format/audio/PackedPcm.h"
#include "format/audio/PayloadHead.h"

#include <FLAC/stream_encoder.h>

#include <algorithm>
#include <memory>

namespace bt6::fmt {
namespace {

constexpr unsigned compressionLevel = 5;
// Bounds the temporary buffer to 16384 frames * 8 channels * 4 bytes = 512 KiB. libFLAC cuts its
// own blocks, so this does not affect the block size.
constexpr std::uint64_t framesPerFeed = 16384;
constexpr std::size_t metadataAllowanceBytes = 4096;

Result<Unit> checkArguments(ByteSpan packed, int bits, int channels, std::uint32_t sampleRate, std::uint64_t frames)
{
    constexpr auto code = ErrorCode::FlacError;
    if (bits == floatPcmBits)
        return failure(code, "32-bit float is ALWAYS codec 0 (raw packed PCM) — the FLAC encoder refuses it "
                             "(plan §6.4 container law 1)");
    if (!isIntegerPcm(bits))
        return failure(code, "FLAC encode supports 16/24-bit packed PCM (asked for ", bits, ")");
    if (channels < 1 || channels > maxPayloadChannels)
        return failure(code, "FLAC encode channels=", channels, "; the limit is ", maxPayloadChannels);
    if (sampleRate < 1 || sampleRate > maxPayloadSampleRate)
        return failure(code, "FLAC encode sample_rate=", sampleRate, "; the limit is ", maxPayloadSampleRate);
    if (frames > maxPayloadFrames)
        return failure(code, "FLAC encode frames=", frames, "; the per-payload limit is ", maxPayloadFrames);
    // `feed` slices `packed` by frame count without looking at its size, so the two must agree
    // exactly. The limits above keep this product from overflowing.
    if (const std::uint64_t expected = packedBytes(frames, channels, bits); packed.size() != expected)
        return failure(code, "FLAC encode packed byte count ", packed.size(),
                       " != frames*channels*bits/8 = ", expected);
    return Unit{};
}

/// A seekable file in memory: libFLAC goes back to fill in the stream info and the seek table.
struct MemoryOutput {
    using Handle = const FLAC__StreamEncoder*;

    static FLAC__StreamEncoderWriteStatus write(Handle, const FLAC__byte* data, std::size_t count, unsigned, unsigned,
                                                void* client)
    {
        auto& output = *static_cast<MemoryOutput*>(client);
        try {
            // Writing after a seek back must overwrite without cutting off what follows. With 1000
            // bytes held, 16 bytes at position 26 leave the size at 1000, while 200 bytes at
            // position 1000 make it 1200.
            output.bytes.resize(std::max(output.bytes.size(), output.position + count));
        } catch (const std::bad_alloc&) {
            // The exception has to become a status here, as it must not unwind through libFLAC's C
            // code.
            return FLAC__STREAM_ENCODER_WRITE_STATUS_FATAL_ERROR;
        }
        std::copy_n(data, count, output.bytes.data() + output.position);
        output.position += count;
        return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
    }

    static FLAC__StreamEncoderSeekStatus seek(Handle, FLAC__uint64 offset, void* client)
    {
        static_cast<MemoryOutput*>(client)->position = offset;
        return FLAC__STREAM_ENCODER_SEEK_STATUS_OK;
    }

    static FLAC__StreamEncoderTellStatus tell(Handle, FLAC__uint64* offset, void* client)
    {
        *offset = static_cast<MemoryOutput*>(client)->position;
        return FLAC__STREAM_ENCODER_TELL_STATUS_OK;
    }

    Bytes bytes;
    std::size_t position = 0;
};

class FlacEncoder {
public:
    FlacEncoder(int bitsPerValue, int channelCount, std::uint32_t rate, std::uint64_t frameCount)
        : bits(bitsPerValue), channels(channelCount), sampleRate(rate), frames(frameCount)
    {}

    Result<Bytes> encode(ByteSpan packed)
    {
        // `failureInState` asks the encoder for its state, so a null encoder needs its own message
        // and must be caught first.
        if (!encoder)
            return failure(ErrorCode::FlacError, "FLAC__stream_encoder_new failed");
        if (!planSeekTable())
            return failure(ErrorCode::SeektableInvalid, "seektable template failed FLAC__format_seektable_is_legal");
        if (!configure())
            return failureInState("FLAC encoder configuration refused");

        // Only a first guess to save reallocations; `write` grows the buffer when the stream turns
        // out larger.
        output.bytes.reserve(packed.size() / 2 + metadataAllowanceBytes);
        // The null argument is the metadata callback. It is not needed, because libFLAC can seek
        // back and rewrite the stream info itself.
        if (FLAC__stream_encoder_init_stream(encoder.get(), MemoryOutput::write, MemoryOutput::seek, MemoryOutput::tell,
                                             nullptr, &output) != FLAC__STREAM_ENCODER_INIT_STATUS_OK)
            return failureInState("FLAC encoder init failed");
        // Finish codes the last, possibly shorter block, then fills in the stream info and the
        // seek points, so its failure spoils the whole stream.
        if (!feed(packed) || !FLAC__stream_encoder_finish(encoder.get()))
            return failureInState("FLAC encode failed");
        return std::move(output.bytes);
    }

private:
    bool planSeekTable()
    {
        // One point for each block: 10000 frames give points at 0, 4096 and 8192. The zeros stand
        // for byte offset and block length, which libFLAC fills in while encoding. No frames give
        // no points.
        for (std::uint64_t frame = 0; frame < frames; frame += flacBlockFrames)
            seekPoints.push_back({frame, 0, 0});
        seekTable.type = FLAC__METADATA_TYPE_SEEKTABLE;
        // The length counts bytes, not points: 3 points * 18 bytes = 54.
        seekTable.length = static_cast<unsigned>(seekPoints.size()) * FLAC__STREAM_METADATA_SEEKPOINT_LENGTH;
        // Points into the vector's storage, so `seekPoints` must not grow after this.
        seekTable.data.seek_table = {static_cast<unsigned>(seekPoints.size()), seekPoints.data()};
        return FLAC__format_seektable_is_legal(&seekTable.data.seek_table);
    }

    bool configure()
    {
        // The chain stops at the first setting that libFLAC refuses. The block size has to equal
        // the `max_blocksize` declared in the payload head. libFLAC keeps using the metadata block
        // until finish, which is why `seekTable` is a member and not a local. An empty table is
        // left out altogether.
        FLAC__StreamEncoder* const handle = encoder.get();
        FLAC__StreamMetadata* metadata[] = {&seekTable};
        // A compression level leaves the block size alone.
        return FLAC__stream_encoder_set_streamable_subset(handle, true) &&
               FLAC__stream_encoder_set_channels(handle, static_cast<unsigned>(channels)) &&
               FLAC__stream_encoder_set_bits_per_sample(handle, static_cast<unsigned>(bits)) &&
               FLAC__stream_encoder_set_sample_rate(handle, sampleRate) &&
               FLAC__stream_encoder_set_blocksize(handle, flacBlockFrames) &&
               FLAC__stream_encoder_set_compression_level(handle, compressionLevel) &&
               FLAC__stream_encoder_set_total_samples_estimate(handle, frames) &&
               (seekPoints.empty() || FLAC__stream_encoder_set_metadata(handle, metadata, 1));
    }

    bool feed(ByteSpan packed)
    {
        std::vector<std::int32_t> values;
        for (std::uint64_t done = 0; done < frames; done += framesPerFeed) {
            // The last portion may be short: 40000 frames are fed as 16384, 16384 and 7232.
            const std::uint64_t count = std::min(framesPerFeed, frames - done);
            values.resize(count * static_cast<std::size_t>(channels));
            // The span runs to the end of the input, but `unpackIntegers` stops when `values` is
            // full. For 16-bit stereo the second portion starts at byte 16384 * 4 = 65536.
            unpackIntegers(packed.subspan(packedBytes(done, channels, bits)), bits, values);
            // `count` is in frames, not single values; libFLAC multiplies by the channels itself.
            if (!FLAC__stream_encoder_process_interleaved(encoder.get(), values.data(), static_cast<unsigned>(count)))
                return false;
        }
        return true;
    }

    Error failureInState(const char* what) const
    {
        return failure(ErrorCode::FlacError, what, " (state ",
                       FLAC__StreamEncoderStateString[FLAC__stream_encoder_get_state(encoder.get())], ")");
    }

    const int bits;
    const int channels;
    const std::uint32_t sampleRate;
    const std::uint64_t frames;
    MemoryOutput output;
    std::vector<FLAC__StreamMetadata_SeekPoint> seekPoints;
    FLAC__StreamMetadata seekTable{};

    // Last, because it points into the members above.
    std::unique_ptr<FLAC__StreamEncoder, decltype(&FLAC__stream_encoder_delete)> encoder{FLAC__stream_encoder_new(),
                                                                                         FLAC__stream_encoder_delete};
};

} // namespace

Result<Bytes> encodeFlacPayload(ByteSpan packed, int bits, int channels, std::uint32_t sampleRate, std::uint64_t frames)
{
    // Must come first, since `FlacEncoder` casts and multiplies these numbers without checking
    // them again.
    BT6_TRY(checkArguments(packed, bits, channels, sampleRate, frames));
    return FlacEncoder{bits, channels, sampleRate, frames}.encode(packed);
}

} // namespace bt6::fmt
