/*
 * Measures how much of a FLAC payload can be decoded, without storing samples. Decoding runs until
 * the stream ends or breaks off, and a block handed to takeBlock moves the count on only if it
 * starts exactly where the count stands. The caller gets no error, just the number reached.
 */
#include "format/Failure.h"
#include "format/audio/FlacCodec.h"
#include "format/audio/flac/FlacDecoder.h"

#include <algorithm>

namespace bt6::fmt {
namespace {

/// Decodes without keeping the audio, and counts the frames that arrive in order from the start.
class FrameCounter final : public FlacDecoder {
public:
    FrameCounter(FlacPayloadSource& stream, const DecodeGeometry& shape) : FlacDecoder(stream, shape) {}

    std::uint64_t run()
    {
        // The null check comes first, so initialise() never runs without a decoder. If either
        // fails, the result is zero.
        if (handle() != nullptr && initialise())
            FLAC__stream_decoder_process_until_end_of_stream(handle());
        return counted;
    }

private:
    void takeBlock(const Block& block) override
    {
        // After 4096 counted frames, a block that starts at 8192 leaves the count at 4096.
        if (block.firstFrame != counted) {
            recordError(failure(ErrorCode::FlacError, "FLAC frames out of order"));
            return;
        }
        // Capped at the declared length: 96 counted plus a block of 8 gives 100 when 100 are
        // declared.
        counted = std::min(expected.frames, counted + block.frames);
    }

    Error streamInfoMismatch(const FLAC__StreamMetadata_StreamInfo&) const override
    {
        return failure(ErrorCode::GeometryMismatch, "FLAC STREAMINFO changed");
    }

    Error libraryError(const char* status) const override
    {
        return failure(ErrorCode::FlacError, "libFLAC error callback: ", status);
    }

    std::uint64_t counted = 0;
};

} // namespace

std::uint64_t flacFramesPresent(ByteSpan body, int bits, int channels, std::uint32_t sampleRate, std::uint64_t frames)
{
    MemoryFlacSource stream{body};
    const DecodeGeometry shape{static_cast<std::uint16_t>(bits), static_cast<std::uint16_t>(channels), sampleRate,
                               frames, 0};
    return FrameCounter{stream, shape}.run();
}

} // namespace bt6::fmt
