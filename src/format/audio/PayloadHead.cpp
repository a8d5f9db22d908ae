/*
 * Reads, checks and writes the fixed head of an audio payload, and works out where a sample is cut
 * into head and tail. `encode` and `parsePayloadHead` must keep the same fields in the same order
 * and widths. Parsing validates after reading and `checkPayloadBody` validates before writing, so
 * both directions obey one set of rules.
 */
#include "format/audio/PayloadHead.h"

#include "core/bytes/ByteCursor.h"
#include "format/Failure.h"
#include "format/audio/PackedPcm.h"

#include <algorithm>

namespace bt6::fmt {
namespace {

constexpr std::uint32_t payloadMagic = fourCc("PCMA");
constexpr auto invalid = ErrorCode::PayloadHeadInvalid;

Result<Unit> validateFormat(const PayloadHead& head)
{
    const int codec = static_cast<int>(head.codec);
    // `codec` may hold any 16-bit number, since parsing casts it unchecked.
    if (head.codec > Codec::Flac)
        return failure(ErrorCode::CodecUnknown, "payload head declares codec ", codec,
                       " (known: 0 raw packed PCM, 1 FLAC)");
    if (!isPackedPcm(head.bits))
        return failure(invalid, "payload head declares bits=", head.bits, " (legal: 16, 24, 32)");
    if (head.bits == floatPcmBits && head.codec != Codec::RawPcm)
        return failure(invalid, "32-bit float is ALWAYS codec 0 (raw packed PCM) — head declares codec ", codec);
    if (head.sample_rate == 0 || head.sample_rate > maxPayloadSampleRate)
        return failure(invalid, "payload head declares sample_rate=", head.sample_rate, "; the limit is ",
                       maxPayloadSampleRate);
    if (head.channels == 0 || head.channels > maxPayloadChannels)
        return failure(invalid, "payload head declares channels=", head.channels, "; the limit is ",
                       maxPayloadChannels);
    return Unit{};
}

Result<Unit> validateRole(const PayloadHead& head)
{
    if (head.role > PayloadRole::Tail)
        return failure(invalid, "payload head declares role=", static_cast<int>(head.role),
                       " (legal: 0 whole, 1 head, 2 tail)");
    // Flags 0 and 1 pass; flags 3 leave bit 2 over and are refused.
    if (const unsigned unknown = head.flags & ~standardPayloadFlag)
        return failure(invalid, "payload head carries unknown flag bits 0x", Hex{unknown});
    // A tail continues after its head, and `splitHeadTail` gives the head at least one frame of
    // any sample that has a tail.
    if (head.role == PayloadRole::Tail && head.first_frame == 0)
        return failure(invalid, "tail payload must have first_frame > 0");
    if (head.role != PayloadRole::Tail && head.first_frame != 0)
        return failure(invalid, "whole/head payload must have first_frame 0 (declares ", head.first_frame, ")");
    return Unit{};
}

Result<Unit> validateSizes(const PayloadHead& head)
{
    // Comes before the size calculation to bound it. With the limits from `validateFormat`, the
    // product is at most 2^26 frames * 8 channels * 4 bytes = 2^31, far from overflowing 64 bits.
    if (head.frames > maxPayloadFrames)
        return failure(invalid, "payload head declares ", head.frames, " frames; the per-payload limit is ",
                       maxPayloadFrames);
    if (const std::uint64_t expected = packedBytes(head.frames, head.channels, head.bits); head.plain_bytes != expected)
        return failure(invalid, "payload head plain_bytes=", head.plain_bytes,
                       " but frames*channels*bits/8=", expected);
    if (head.reserved_word != 0)
        return failure(invalid, "payload head reserved_word must be 0 (is ", head.reserved_word, ")");
    // `FlacDecoder` multiplies frame numbers by `flacBlockFrames`, so a head that names another
    // block size would not fit its arithmetic.
    if (const int expected = head.codec == Codec::Flac ? flacBlockFrames : 0; head.max_blocksize != expected)
        return failure(invalid, "codec-", static_cast<int>(head.codec), " payload must declare max_blocksize ",
                       expected, " (declares ", head.max_blocksize, ")");
    return Unit{};
}

} // namespace

Bytes PayloadHead::encode() const
{
    // The field widths add up to 64: 16 bytes up to and including `flags`, 24 for the three
    // counts, 16 for the hash, and 8 for the last three fields. A change here needs the same
    // change in `parsePayloadHead` and in `payloadHeadBytes`.
    Bytes out;
    putU32LE(out, payloadMagic);
    putU16LE(out, static_cast<std::uint16_t>(codec));
    putU16LE(out, bits);
    putU32LE(out, sample_rate);
    putU16LE(out, channels);
    putU8(out, static_cast<std::uint8_t>(role));
    putU8(out, flags);
    putU64LE(out, first_frame);
    putU64LE(out, frames);
    putU64LE(out, plain_bytes);
    putBytes(out, plain_hash);
    putU32LE(out, reserved_word);
    putU16LE(out, max_blocksize);
    putU16LE(out, 0);
    return out;
}

Result<PayloadHead> parsePayloadHead(ByteSpan payload)
{
    if (payload.size() < payloadHeadBytes)
        return failure(invalid, "payload shorter than the 64-byte PCMA head (", payload.size(), " bytes)");
    ByteCursor in{payload};
    if (in.u32() != payloadMagic)
        return failure(invalid, "payload head magic is not 'PCMA'");
    // Values in braces are evaluated from left to right, so the reads consume the bytes in the
    // order written. The initialisers must also follow the declaration order of the members, which
    // ties that order to the stored layout.
    const PayloadHead head{.codec = Codec{in.u16()},
                           .bits = in.u16(),
                           .sample_rate = in.u32(),
                           .channels = in.u16(),
                           .role = PayloadRole{in.u8()},
                           .flags = in.u8(),
                           .first_frame = in.u64(),
                           .frames = in.u64(),
                           .plain_bytes = in.u64(),
                           .plain_hash = in.array<sizeof(Digest128)>(),
                           .reserved_word = in.u32(),
                           .max_blocksize = in.u16()};
    // `PayloadHead` has no member for this field, and `encode` writes it as 0, so another value
    // would be lost on writing the head again.
    if (const std::uint16_t reserved = in.u16())
        return failure(invalid, "payload head reserved field must be 0 (is ", reserved, ")");
    BT6_TRY(validatePayloadHead(head));
    return head;
}

Result<Unit> validatePayloadHead(const PayloadHead& head)
{
    // `validateSizes` comes last because it multiplies by the channels and bits that
    // `validateFormat` has bounded.
    BT6_TRY(validateFormat(head));
    BT6_TRY(validateRole(head));
    return validateSizes(head);
}

Result<Bytes> checkPayloadBody(const PayloadHead& head, ByteSpan body)
{
    BT6_TRY(validatePayloadHead(head));
    // A raw body can be measured exactly. For FLAC only the stream marker is checked, and nothing
    // is decoded here.
    if (head.codec == Codec::RawPcm && body.size() != head.plain_bytes)
        return failure(invalid, "codec-0 payload carries ", body.size(),
                       " codec bytes but plain_bytes=", head.plain_bytes);
    if (head.codec == Codec::Flac && !asText(body).starts_with("fLaC"))
        return failure(invalid, "codec-1 payload does not start with a FLAC stream ('fLaC')");
    Bytes payload = head.encode();
    putBytes(payload, body);
    return payload;
}

HeadTailSplit splitHeadTail(std::uint64_t frames, std::uint32_t sampleRate, std::uint32_t headMs)
{
    // Widened before multiplying, because 48000 Hz * 100000 ms already exceeds 32 bits. At 44100
    // Hz, 250 ms give 11025 frames: a sample of 20000 splits into 11025 and 8975, while one of
    // 10000 is all head and has no tail. The minimum of 1 matters when `headMs` is 0.
    const std::uint64_t headLength = std::max<std::uint64_t>(std::uint64_t{sampleRate} * headMs / 1000, 1);
    const std::uint64_t headFrames = std::min(frames, headLength);
    return {headFrames, frames - headFrames, frames > headFrames};
}

} // namespace bt6::fmt
