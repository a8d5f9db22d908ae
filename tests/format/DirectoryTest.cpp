/*
 * Feeds hand-built directories, chunk frames and small file images to the format readers and
 * compares the exact error text. Each test builds its bytes, runs one reader and turns the result
 * into a string with outcomeOf, where success reads "ok". Many inputs sit right at a limit, so an
 * off-by-one in the bounds or overflow arithmetic changes a message.
 */
#include "format/SampleSet.h"
#include "format/container/ChunkScan.h"

#include <gtest/gtest.h>

using namespace bt6::fmt;
using namespace bt6::test;
using enum ChunkType;

namespace {

// Every entry gets uid 1, so two entries of one type in a list collide as duplicates.
DirEntry entry(ChunkType type, std::uint64_t offset, std::uint64_t length, std::uint32_t flags = 0)
{
    return {{type, flags, length, 1}, offset};
}

} // namespace

TEST(Directory, EntriesMustLieApartAndInOrderBetweenSuperblockAndFooter)
{
    // A chunk takes 28 bytes besides its payload, and the last 32 of the 1000 bytes are footer.
    // AUDT at 96 with length 844 ends at 96 + 28 + 844 = 968, just inside; 845 ends at 969. Length
    // UINT64_MAX - 91 at offset 64 ends at exactly 2^64, the smallest end that overflows.
    const std::pair<std::vector<DirEntry>, const char*> cases[] = {
        {{entry(AUDI, 64, 4), entry(AUDT, 96, 844)}, "ok"},
        {{entry(AUDT, 96, 845)},
         "DirEntryOutOfBounds: DIRC entry 'AUDT' uid 1 spans [96,969) outside the chunk region [64,968)"},
        {{entry(AUDI, 63, 0)},
         "DirEntryOutOfBounds: DIRC entry 'AUDI' uid 1 spans [63,91) outside the chunk region [64,968)"},
        {{entry(AUDI, 64, UINT64_MAX - 91)},
         "LengthOverflow: DIRC entry 'AUDI' uid 1: offset 64 + length 18446744073709551524 overflows 64-bit "
         "arithmetic"},
        {{entry(AUDI, 96, 0), entry(AUDT, 64, 0)},
         "DirEntryUnsorted: DIRC entries not sorted by ascending offset (offset 64 after 96)"},
        {{entry(AUDI, 64, 0), entry(AUDT, 64, 0)},
         "DirEntryOverlap: DIRC entry at offset 64 overlaps the previous chunk ending at 92"},
        {{entry(AUDI, 64, 0), entry(AUDT, 96, 0), entry(AUDI, 128, 0)},
         "DirUidDuplicate: duplicate (type, uid) in DIRC: 'AUDI' uid 1"},
        {{entry(SIGN, 64, 0)}, "ModelInvalid: DIRC must not list 'SIGN' (SIGN and DIRC itself are excluded)"},
        {{entry(ChunkType{0x7F420A41}, 64, 0, 2)},
         R"(UnknownChunkFlag: DIRC entry for 'A\x0AB\x7F' carries unknown flag bits)"},
    };
    for (const auto& [entries, outcome] : cases)
        EXPECT_EQ(outcomeOf(decodeDirectory(encodeDirectory(entries), 1000, {})), outcome);
}

TEST(ChunkFraming, LengthsNearTheEndOf64BitsDoNotWrap)
{
    // The chunk starts at offset 1 of 40 bytes, under a payload limit of 12. Length 11 spans 39
    // bytes and just fits; length 13 breaks both bounds and must report the limit.
    const auto frame = [](std::uint64_t length) {
        Bytes buffer(1);
        appendChunkHeader(buffer, {XTRA, 0, length, 0});
        buffer.resize(40);
        return outcomeOf(frameChunk(buffer, 1, 12, ErrorCode::SummTooLarge));
    };
    EXPECT_EQ(frame(11), "ok");
    EXPECT_EQ(frame(12), "ChunkTruncated: chunk 'XTRA' spans 40 bytes at offset 1; only 40 bytes are present");
    EXPECT_EQ(frame(13), "SummTooLarge: chunk 'XTRA' declares a 13-byte payload; the current limit is 12 bytes");
    EXPECT_EQ(frame(UINT64_MAX - 28),
              "LengthOverflow: chunk 'XTRA' spans 18446744073709551615 bytes at offset 1; the end would exceed 2^64");
    EXPECT_EQ(
        frame(UINT64_MAX - 27),
        "LengthOverflow: chunk 'XTRA' declares length 18446744073709551588; its framed span would exceed 2^64 bytes");
}

TEST(ChunkScan, TheWalkMustLandOnTheFooter)
{
    // The chunk fills bytes 64 to 92 and is padded to 96, so a 32-byte footer makes 128. The
    // default damage hits byte 0, in the superblock, which the walk does not check.
    const auto scan = [](std::size_t fileBytes, std::size_t damagedByte = 0) {
        Bytes file(superblockBytes);
        appendChunk(file, XTRA, 0, 0, hex("07"));
        file.resize(fileBytes);
        file[damagedByte] ^= 0x80;
        return outcomeOf(scanChunks(file, 5));
    };
    EXPECT_EQ(scan(128), "ok");
    EXPECT_EQ(scan(144), "ChunkTruncated: scan: 16 stray bytes before the footer (need >= 28 for a chunk)");
    EXPECT_EQ(scan(126), "ChunkTruncated: scan: chunk walk did not land on the footer");
    // Byte 72 is the low byte of the length: 1 becomes 129.
    EXPECT_EQ(scan(128, 72),
              "ChunkTruncated: scan: chunk 'XTRA' at offset 64 declares 129 payload bytes but only 4 remain");
    EXPECT_EQ(scan(128, 88), "ChunkCrcMismatch: scan: chunk 'XTRA' at offset 64 fails its crc32c");
    EXPECT_EQ(scan(128, 95), "ChunkTruncated: scan: nonzero padding byte at offset 95");
}
