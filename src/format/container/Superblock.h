#pragma once

#include "core/Result.h"
#include "core/bytes/Bytes.h"
#include "core/bytes/Crypto.h"

#include <string_view>

// The two ends of a sample-set file. Both point at the directory, so that either may be lost.
namespace bt6::fmt {

constexpr std::string_view sampleSetMagic = "QUB6\r\n\x1A\n";
constexpr std::uint16_t supportedFormatMajor = 1;

constexpr std::uint64_t superblockBytes = 64;
constexpr std::uint64_t footerBytes = 32;
constexpr std::uint64_t minFileBytes = superblockBytes + footerBytes;

/// Superblock and metadata chunk end within this many bytes, so that one read is enough to describe a set.
constexpr std::uint64_t headRangeBytes = 65536;

constexpr std::uint32_t signedFlag = 1 << 0;
constexpr std::uint32_t hasTailsFlag = 1 << 2;
constexpr std::uint32_t legacyOriginFlag = 1 << 3;
constexpr std::uint32_t knownSuperblockFlags = signedFlag | hasTailsFlag | legacyOriginFlag;

struct Superblock {
    std::uint16_t format_major = supportedFormatMajor;
    std::uint16_t format_minor = 0;
    std::uint32_t flags = 0;
    std::uint64_t dir_offset = 0;
    std::uint64_t dir_length = 0; ///< The directory chunk without its padding.
    Digest128 dir_hash{};
    std::uint64_t file_bytes = 0;

    bool isSigned() const { return (flags & signedFlag) != 0; }
};

struct Footer {
    std::uint64_t dir_offset = 0;
    std::uint64_t dir_length = 0;
    std::uint64_t file_bytes = 0;

    bool operator==(const Footer&) const = default;
};

/// The footer that agrees with a superblock.
constexpr Footer footerOf(const Superblock& superblock)
{
    return {superblock.dir_offset, superblock.dir_length, superblock.file_bytes};
}

/// Whether `length` bytes at `offset` lie between superblock and footer of a file of at least `minFileBytes`.
constexpr bool liesInChunkRegion(std::uint64_t offset, std::uint64_t length, std::uint64_t fileBytes)
{
    const std::uint64_t regionEnd = fileBytes - footerBytes;
    return offset >= superblockBytes && offset <= regionEnd && length <= regionEnd - offset;
}

bool startsWithSampleSetMagic(ByteSpan bytes);

/// What 64 bytes say, before anyone has judged it.
struct UncheckedSuperblock {
    Superblock fields;
    std::uint32_t reserved = 0;
    bool crcMatches = false;
};

/// `bytes` must hold at least `superblockBytes`.
UncheckedSuperblock unpackSuperblock(ByteSpan bytes);

Result<Superblock> parseSuperblock(ByteSpan bytes);
Bytes encodeSuperblock(const Superblock& superblock);

Result<Footer> parseFooter(ByteSpan bytes);
Bytes encodeFooter(const Footer& footer);

} // namespace bt6::fmt
