/*
 * Turns payload bodies into packed PCM, and packed PCM into complete payloads. Decoding dispatches
 * on the codec: raw bodies are measured against the geometry and copied, FLAC bodies go to the
 * FLAC decoder. Encoding derives the head from the PCM itself, codes the body if need be, and
 * leaves the last checks and the joining to `checkPayloadBody`.
 */
#include "format/audio/PayloadCodec.h"

#include "format/Failure.h"
#include "format/audio/FlacCodec.h"
#include "format/audio/PackedPcm.h"

namespace bt6::fmt {

Result<Bytes> decodePayloadBody(Codec codec, ByteSpan body, const DecodeGeometry& geometry)
{
    switch (codec) {
    case Codec::RawPcm: return decodeRawPcm(body, geometry);
    case Codec::Flac:
        return decodeFlacPayload(body, geometry.bits, geometry.channels, geometry.sample_rate, geometry.frames);
    }
    // Reached when `codec` holds a number without an enumerator, which a cast from a stored 16-bit
    // field can produce.
    return failure(ErrorCode::CodecUnknown, "unknown payload codec id ", static_cast<int>(codec),
                   " (known: 0 raw PCM, 1 FLAC) — refusing, never skipping");
}

Result<Bytes> decodeRawPcm(ByteSpan body, const DecodeGeometry& geometry)
{
    if (!isPackedPcm(geometry.bits))
        return failure(ErrorCode::GeometryMismatch, "codec 0: bits must be 16/24/32 (got ", geometry.bits, ")");
    // 100 stereo frames of 16 bits make 400 bytes, and both `plain_bytes` and the body must then
    // be 400.
    const std::uint64_t expected = packedBytes(geometry.frames, geometry.channels, geometry.bits);
    if (expected != geometry.plain_bytes)
        return failure(ErrorCode::GeometryMismatch, "codec 0: frames*channels*bytes = ", expected,
                       " but plain_bytes = ", geometry.plain_bytes);
    if (body.size() != geometry.plain_bytes)
        return failure(ErrorCode::PlainBytesMismatch, "codec 0: payload holds ", body.size(),
                       " bytes but plain_bytes = ", geometry.plain_bytes);
    return Bytes(body.begin(), body.end());
}

Result<Bytes> encodePayload(ByteSpan packed, const PayloadFormat& format)
{
    const bool useFlac = format.codec == Codec::Flac && format.bits != floatPcmBits;
    const std::uint64_t frameBytes = packedBytes(1, format.channels, format.bits);
    // The frame count rounds down, so a partial frame is caught later: 10 bytes of 16-bit stereo
    // give 2 frames, whose 8 bytes disagree with `plain_bytes`. A frame size of 0 would divide by
    // zero; the checks further on refuse such a format.
    const PayloadHead head{.codec = useFlac ? Codec::Flac : Codec::RawPcm,
                           .bits = format.bits,
                           .sample_rate = format.sample_rate,
                           .channels = format.channels,
                           .role = format.role,
                           .first_frame = format.first_frame,
                           .frames = frameBytes == 0 ? 0 : packed.size() / frameBytes,
                           .plain_bytes = packed.size(),
                           .plain_hash = blake2b128(packed),
                           .max_blocksize = useFlac ? flacBlockFrames : std::uint16_t{0}};
    if (!useFlac)
        return checkPayloadBody(head, packed);
    BT6_TRY_VALUE(body, encodeFlacPayload(packed, head.bits, head.channels, head.sample_rate, head.frames));
    return checkPayloadBody(head, body);
}

} // namespace bt6::fmt
