/*
 * Decodes the signature slot of a file and builds the message that its signature covers.
 * parseSignatureSlot works inwards: frameSignChunk establishes that the slot holds a SIGN chunk,
 * then the checksum and the padding are tested, and parseSignPayload reads the fields. None of
 * this verifies the signature; it only yields a well-formed record.
 */
#include "format/signature/SignRecord.h"

#include "format/cbor/SealedMap.h"
#include "format/signature/Coverage.h"
#include "format/signature/SchemeLabel.h"

namespace bt6::fmt {
namespace {

constexpr SchemeLabel signatureLabel{"brontal6/set-sign/v1"};

Result<FramedChunk> frameSignChunk(ByteSpan slot)
{
    constexpr auto code = ErrorCode::SignatureSlotInvalid;
    // This must come first: the subtraction that computes the room below would wrap around for a
    // shorter slot.
    if (slot.size() < chunkFramingBytes)
        return failure(code, "SIGNED flag set but the signature slot holds only ", slot.size(),
                       " bytes (no SIGN chunk)");
    const auto header = parseChunkHeader(slot);
    if (!header)
        return failure(code, "SIGNED flag set but the signature slot does not frame a chunk (", header.error().message,
                       ")");
    if (header->type != ChunkType::SIGN)
        return failure(code, "SIGNED flag set but the signature slot frames '", header->type, "', not SIGN");
    if (header->flags != 0 || header->uid != 0)
        return failure(code, "SIGN chunk must be ancillary with uid 0 (flags=", header->flags, " uid=", header->uid,
                       ")");
    // Compares the declared length with the room left instead of adding it to the framing size,
    // since a huge declared length could overflow that sum.
    if (const std::uint64_t room = slot.size() - chunkFramingBytes; header->payload_length > room)
        return failure(code, "SIGN chunk declares ", header->payload_length, " payload bytes but the slot holds only ",
                       room);
    return frameKnownChunk(*header, slot);
}

} // namespace

Result<SignRecord> parseSignatureSlot(ByteSpan slot)
{
    BT6_TRY_VALUE(chunk, frameSignChunk(slot));
    if (!chunk.crcMatches())
        return failure(ErrorCode::SignatureSlotInvalid, "SIGN chunk fails its crc32c trailer");
    // Everything after the chunk must be zero, so no data can sit in the slot outside the chunk.
    // An exactly filled slot passes, as the remainder is empty.
    if (std::ranges::any_of(slot.subspan(chunk.span()), [](std::uint8_t byte) { return byte != 0; }))
        return failure(ErrorCode::SignatureSlotInvalid, "signature slot carries non-zero bytes past the SIGN chunk");
    return parseSignPayload(chunk.payload());
}

Result<SignRecord> parseSignPayload(ByteSpan payload)
{
    using namespace cbor;
    constexpr auto code = ErrorCode::SignPayloadInvalid;
    SignRecord sign;
    BT6_TRY(readSealedMap(payload, code, "SIGN payload",
                          {readInto(sign.sig_version, asUnsigned()), readInto(sign.publisher_id, asTextString()),
                           readInto(sign.records, asByteString()),
                           readInto(sign.signature, asFixedBytes<sizeof(Signature)>("SIGN payload: signature")),
                           readInto(sign.signed_at, asUnsigned())}));
    if (sign.sig_version != supportedSignatureVersion)
        return failure(code, "SIGN payload: sig_version ", sign.sig_version, " (this reader supports ",
                       supportedSignatureVersion, ")");
    // Whole records only, because parseCoverage would silently drop a partial one at the end. 80
    // bytes hold two records; 60 are refused. The 40 in the message is written out by hand and has
    // to follow coverageRecordBytes.
    if (sign.records.empty() || sign.records.size() % coverageRecordBytes != 0)
        return failure(code, "SIGN payload: records length ", sign.records.size(), " is not a positive multiple of 40");
    if (sign.publisher_id.empty())
        return failure(code, "SIGN payload: empty publisher_id");
    return sign;
}

// The message is the label, the signing time as 8 little-endian bytes and the 32-byte hash of the
// coverage. The time is included so that changing it breaks the signature. Order and widths are
// part of the signing scheme and must match what the signer used.
Bytes signedMessage(ByteSpan coverage, std::uint64_t signedAt)
{
    const Digest256 covered = blake2b256(coverage);
    Bytes message;
    message.reserve(sizeof(signatureLabel) + sizeof(signedAt) + covered.size());
    signatureLabel.appendTo(message);
    putU64LE(message, signedAt);
    putBytes(message, covered);
    return message;
}

} // namespace bt6::fmt
