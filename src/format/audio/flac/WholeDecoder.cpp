/*
 * Decodes a complete FLAC payload into packed PCM and accepts it only if it matches the geometry
 * its head declares. decodeFlacPayload checks that geometry first, then run() drives libFLAC,
 * which delivers audio through takeBlock. Problems met inside callbacks are recorded there and
 * turned into the result once decoding returns, so partial audio is never handed out.
 */
#include "format/Failure.h"
#include "format/audio/FlacCodec.h"
#include "format/audio/PackedPcm.h"
#include "format/audio/flac/FlacDecoder.h"

#include <algorithm>

namespace bt6::fmt {
namespace {

// A few bytes of head can claim a gigabyte of audio. Beyond this ratio the output grows only as audio arrives.
constexpr std::uint64_t maxTrustedCompression = 64;

class WholeDecoder final : public FlacDecoder {
public:
    WholeDecoder(FlacPayloadSource& stream, const DecodeGeometry& shape) : FlacDecoder(stream, shape)
    {
        // A stream of 1000 bytes reserves at most 64000, whatever length the head declares. This
        // limits only the first allocation, not the final size.
        packed.reserve(std::min(shape.plain_bytes, stream.size() * maxTrustedCompression));
    }

    Result<Bytes> run()
    {
        if (handle() == nullptr)
            return failure(ErrorCode::FlacError, "FLAC__stream_decoder_new failed");
        if (!initialise())
            return failure(ErrorCode::FlacError, "FLAC decoder init failed (state ", stateName(), ")");

        const bool reachedEnd = FLAC__stream_decoder_process_until_end_of_stream(handle());
        // A recorded error comes before the general checks below, because it names the cause where
        // they would report only a symptom.
        if (firstError())
            return *firstError();
        if (!sawStreamInfo())
            return failure(ErrorCode::FlacError, "FLAC stream carries no STREAMINFO");
        if (!reachedEnd)
            return failure(ErrorCode::FlacError, "FLAC decode failed (state ", stateName(), ")");
        // Only a shortfall gets this far, since takeBlock records an error for any excess.
        if (decodedFrames != expected.frames)
            return failure(ErrorCode::PlainBytesMismatch, "FLAC stream decoded ", decodedFrames,
                           " frames; the PCMA head declares ", expected.frames);
        // A member is not moved implicitly on return, so without std::move the whole buffer would
        // be copied. It leaves `packed` spent, so run() is good for one call.
        return std::move(packed);
    }

private:
    void takeBlock(const Block& block) override
    {
        // Tested before appending, so `packed` never holds more than the declared frames. With 100
        // declared and 96 decoded, a block of 8 is refused whole, not trimmed to 4.
        if (decodedFrames + block.frames > expected.frames) {
            recordError(failure(ErrorCode::PlainBytesMismatch, "FLAC stream decodes past the declared ",
                                expected.frames, " frames"));
            return;
        }
        appendPacked(packed, block.channels, block.frames, expected.bits);
        decodedFrames += block.frames;
    }

    Error streamInfoMismatch(const FLAC__StreamMetadata_StreamInfo& info) const override
    {
        return failure(ErrorCode::GeometryMismatch, "FLAC STREAMINFO (", info.channels, "ch/", info.bits_per_sample,
                       "b/", info.sample_rate, "Hz/", info.total_samples, "f) disagrees with the PCMA head (",
                       expected.channels, "ch/", expected.bits, "b/", expected.sample_rate, "Hz/", expected.frames,
                       "f)");
    }

    Error libraryError(const char* status) const override
    {
        return failure(ErrorCode::FlacError, "libFLAC error callback: ", status);
    }

    Bytes packed;
    std::uint64_t decodedFrames = 0;
};

} // namespace

Result<Bytes> decodeFlacPayload(ByteSpan body, int bits, int channels, std::uint32_t sampleRate, std::uint64_t frames)
{
    if (!isIntegerPcm(bits))
        return failure(ErrorCode::FlacError, "codec-1 decode supports 16/24-bit (head declares ", bits, ")");
    // These limits must hold before the casts to 16 bits below, where 65538 channels would turn
    // into 2, and before the packed size is computed.
    if (channels < 1 || channels > maxPayloadChannels || frames > maxPayloadFrames)
        return failure(ErrorCode::FlacError, "codec-1 decode geometry out of range");

    MemoryFlacSource stream{body};
    const DecodeGeometry shape{static_cast<std::uint16_t>(bits), static_cast<std::uint16_t>(channels), sampleRate,
                               frames, packedBytes(frames, channels, bits)};
    return WholeDecoder{stream, shape}.run();
}

} // namespace bt6::fmt
