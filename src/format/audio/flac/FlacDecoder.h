#pragma once

#include "format/audio/FlacPayloadSource.h"
#include "format/audio/PayloadHead.h"

#include <FLAC/stream_decoder.h>

#include <memory>
#include <optional>

namespace bt6::fmt {

/// libFLAC's decoder over a byte source, held to an expected geometry. It keeps the first error that arises inside
/// its callbacks. A subclass drives it, takes the audio, and words the errors its own way.
class FlacDecoder {
public:
    FlacDecoder(const FlacDecoder&) = delete;
    FlacDecoder& operator=(const FlacDecoder&) = delete;
    virtual ~FlacDecoder() = default;

    const std::optional<Error>& firstError() const { return error; }

protected:
    /// One FLAC frame: a buffer for each channel.
    struct Block {
        std::uint64_t firstFrame = 0;
        std::uint32_t frames = 0;
        std::span<const std::int32_t* const> channels;
    };

    FlacDecoder(FlacPayloadSource& bytes, const DecodeGeometry& shape);

    virtual void takeBlock(const Block& block) = 0;
    virtual Error streamInfoMismatch(const FLAC__StreamMetadata_StreamInfo& info) const = 0;
    virtual Error libraryError(const char* status) const = 0;

    /// Null when libFLAC could not make a decoder.
    FLAC__StreamDecoder* handle() const { return decoder.get(); }
    bool initialise();
    const char* stateName() const;
    bool sawStreamInfo() const { return streamInfoSeen; }

    /// Makes libFLAC's next read start at this byte.
    void moveTo(std::uint64_t byteOffset) { position = byteOffset; }

    /// Returns the first error recorded, which may be an earlier one.
    const Error& recordError(Error newError);

    const DecodeGeometry expected;

private:
    struct Callbacks;

    FlacPayloadSource& source;
    std::uint64_t position = 0;
    bool streamInfoSeen = false;
    std::optional<Error> error;
    std::unique_ptr<FLAC__StreamDecoder, decltype(&FLAC__stream_decoder_delete)> decoder;
};

} // namespace bt6::fmt
