#pragma once

#include "format/audio/PayloadHead.h"

namespace bt6::fmt {

/// Packed PCM of a payload's body, the bytes after its head. Both codecs are always available.
Result<Bytes> decodePayloadBody(Codec codec, ByteSpan body, const DecodeGeometry& geometry);

Result<Bytes> decodeRawPcm(ByteSpan body, const DecodeGeometry& geometry);

/// What `encodePayload` has to be told of the audio.
struct PayloadFormat {
    Codec codec = Codec::RawPcm; ///< Float audio is stored raw whatever this says.
    std::uint16_t bits = 0;
    std::uint16_t channels = 0;
    std::uint32_t sample_rate = 0;
    PayloadRole role = PayloadRole::Whole;
    std::uint64_t first_frame = 0;
};

/// A complete payload for whole frames of packed PCM: the head with its counts and hash, then the coded body.
Result<Bytes> encodePayload(ByteSpan packed, const PayloadFormat& format);

} // namespace bt6::fmt
