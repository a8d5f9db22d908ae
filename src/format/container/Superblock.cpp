/*
 * Converts the fixed records at both ends of a sample-set file to and from bytes. Reading a
 * superblock has two steps: unpackSuperblock takes the fields apart without judging them, and
 * parseSuperblock then accepts or refuses them. The encoders write the fields in the order in
 * which the readers take them, so a change to one side needs the same change on the other.
 */
#include "format/container/Superblock.h"

#include "core/bytes/ByteCursor.h"
#include "core/bytes/Crc32c.h"
#include "format/Failure.h"

namespace bt6::fmt {
namespace {

constexpr std::string_view endMagic = "QUBEND\x1A\n";

} // namespace

bool startsWithSampleSetMagic(ByteSpan bytes)
{
    return asText(bytes).starts_with(sampleSetMagic);
}

UncheckedSuperblock unpackSuperblock(ByteSpan bytes)
{
    ByteCursor in{bytes};
    in.skip(sampleSetMagic.size());
    // Braced initializers run from left to right, so the order of these reads is the byte layout.
    const Superblock fields{.format_major = in.u16(),
                            .format_minor = in.u16(),
                            .flags = in.u32(),
                            .dir_offset = in.u64(),
                            .dir_length = in.u64(),
                            .dir_hash = in.array<sizeof(Digest128)>(),
                            .file_bytes = in.u64()};
    const std::uint32_t reserved = in.u32();
    // Taken before the stored checksum is read, so the position is 60 and the sum covers
    // everything from the magic to the reserved field.
    const std::uint32_t crc = crc32c::of(bytes.first(in.position()));
    return {fields, reserved, crc == in.u32()};
}

Result<Superblock> parseSuperblock(ByteSpan bytes)
{
    if (bytes.size() < superblockBytes)
        return failure(ErrorCode::BadMagic, "file shorter than the 64-byte superblock");
    if (!startsWithSampleSetMagic(bytes))
        return failure(ErrorCode::BadMagic, "not a qub 6 file (magic mismatch at offset 0)");

    const auto [superblock, reserved, crcMatches] = unpackSuperblock(bytes);
    // The version comes first: another major version may well keep its checksum elsewhere.
    if (superblock.format_major != supportedFormatMajor)
        return failure(ErrorCode::BadMagic, "unsupported format_major ", superblock.format_major,
                       " (this reader supports 1)");
    if (!crcMatches)
        return failure(ErrorCode::BadSuperblockCrc, "superblock crc32c mismatch over bytes [0,60)");
    // The known bits make 0xD, so flags of 0x3 leave 0x2 and are refused.
    if (const std::uint32_t unknown = superblock.flags & ~knownSuperblockFlags)
        return failure(ErrorCode::UnknownSuperblockFlag, "superblock carries unknown flag bits 0x", Hex{unknown});
    if (reserved != 0)
        return failure(ErrorCode::ModelInvalid, "superblock reserved field must be 0");
    return superblock;
}

Bytes encodeSuperblock(const Superblock& superblock)
{
    Bytes out;
    putText(out, sampleSetMagic);
    putU16LE(out, superblock.format_major);
    putU16LE(out, superblock.format_minor);
    putU32LE(out, superblock.flags);
    putU64LE(out, superblock.dir_offset);
    putU64LE(out, superblock.dir_length);
    putBytes(out, superblock.dir_hash);
    putU64LE(out, superblock.file_bytes);
    putU32LE(out, 0);
    // The sum is computed over the 60 bytes written so far, before its own four bring the record
    // to 64.
    putU32LE(out, crc32c::of(out));
    return out;
}

Result<Footer> parseFooter(ByteSpan bytes)
{
    if (bytes.size() < footerBytes)
        return failure(ErrorCode::BadFooter, "footer shorter than 32 bytes");
    ByteCursor in{bytes};
    const Footer footer{.dir_offset = in.u64(), .dir_length = in.u64(), .file_bytes = in.u64()};
    // The magic closes the footer after three 8-byte fields: 24 + 8 = 32 bytes. Offsets and sizes
    // are not judged here.
    if (in.text(endMagic.size()) != endMagic)
        return failure(ErrorCode::BadFooter, "footer magic mismatch");
    return footer;
}

Bytes encodeFooter(const Footer& footer)
{
    Bytes out;
    putU64LE(out, footer.dir_offset);
    putU64LE(out, footer.dir_length);
    putU64LE(out, footer.file_bytes);
    putText(out, endMagic);
    return out;
}

} // namespace bt6::fmt
