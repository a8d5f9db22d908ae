/*
 * Checks error passing, stored error numbers, little-endian reading and writing, and the
 * checksums, hashes and signatures against fixed expected values. Digests are compared as hex
 * text. Functions that take input in pieces are also fed different splits, which must not change
 * the result.
 */
#include "core/Result.h"
#include "core/bytes/ByteCursor.h"
#include "core/bytes/Crc32c.h"
#include "core/bytes/Fnv1a.h"
#include "core/bytes/Sha256.h"

#include <gtest/gtest.h>

#include <numeric>

namespace bt6::fmt {
namespace {

// Two digits per byte, high half first: 0xfe becomes "fe".
std::string hex(ByteSpan bytes)
{
    std::string text;
    for (const auto byte : bytes)
        text += {"0123456789abcdef"[byte >> 4], "0123456789abcdef"[byte & 15]};
    return text;
}

// The value is a unique_ptr, which cannot be copied, so the macros below have to move it out of
// the result. Zero counts as a failure, like negative numbers.
Result<std::unique_ptr<int>> positive(int number)
{
    if (number <= 0)
        return failWith(ErrorCode::ModelInvalid, errorWithCode(number));
    return std::make_unique<int>(number);
}

// The first macro only checks and drops the value, the second names it. A failure in either
// returns at once, so the second call is not reached when the first fails.
Result<std::string> describe(int checked, int used)
{
    BT6_TRY(positive(checked));
    BT6_TRY_VALUE(number, positive(used));
    return std::to_string(*number);
}

} // namespace

TEST(Result, PassesTheFirstFailureOnUnchanged)
{
    EXPECT_EQ(describe(1, 7).value(), "7");
    // Both numbers would fail; getting E-5 and not E0 shows that the first failure wins.
    EXPECT_EQ(describe(-5, 0).error(), (Error{ErrorCode::ModelInvalid, "E-5"}));
    EXPECT_EQ(describe(1, 0).error().message, "E0");
}

TEST(ErrorCode, KeepsItsStoredNumbers)
{
    // Inserting or reordering error codes would shift these numbers. 50 and 65535 both give the
    // fallback name.
    const std::pair<int, const char*> names[] = {
        {0, "BadMagic"},          {38, "ReadIo"},    {49, "CertificateUntrusted"},
        {50, "UnknownErrorCode"}, {64, "NoSamples"}, {65535, "UnknownErrorCode"}};
    for (const auto& [number, name] : names)
        EXPECT_STREQ(errorCodeName(static_cast<ErrorCode>(number)), name);
}

TEST(ByteCursor, ReadsLittleEndianAndFailsForGoodAtTheEnd)
{
    Bytes bytes;
    putU32LE(bytes, fourCc("BT6S"));
    putLE<std::int16_t>(bytes, -2);
    putF32LE(bytes, 1.0f);
    padTo(bytes, 4);
    // 42543653 is the tag, feff is -2, 0000803f is 1.0f, and two zero bytes pad the 10 bytes to
    // 12.
    EXPECT_EQ(hex(bytes), "42543653feff0000803f0000");

    ByteCursor cursor(bytes);
    EXPECT_EQ(cursor.text(4), "BT6S");
    EXPECT_EQ(cursor.i16(), -2);
    EXPECT_EQ(cursor.f32(), 1.0f);
    EXPECT_TRUE(cursor.ok());

    // Two bytes are left and four are wanted, so the read gives 0. After that even a single byte
    // is refused, the position stays at 10 and nothing is reported as remaining.
    EXPECT_EQ(cursor.u32(), 0u);
    EXPECT_TRUE(cursor.bytes(1).empty());
    EXPECT_FALSE(cursor.ok());
    EXPECT_EQ(cursor.position(), 10u);
    EXPECT_EQ(cursor.remaining(), 0u);
}

TEST(Crc32c, BothPathsMatchRfc3720AtAnySplit)
{
    EXPECT_EQ(crc32c::of(asBytes("123456789")), 0xE3069283);

    Bytes ascending(32);
    std::iota(ascending.begin(), ascending.end(), 0);
    const ByteSpan bytes = ascending;
    // Both update functions work on the raw running state, so the final inversion is done here.
    // The splits include an empty first and an empty last piece.
    for (const auto update : {crc32c::update, crc32c::updateWithTables})
        for (std::size_t split = 0; split <= bytes.size(); ++split)
            EXPECT_EQ(~update(update(crc32c::initial, bytes.first(split)), bytes.subspan(split)), 0x46DD794Eu);
}

TEST(Fnv1a, MatchesThePublishedVectors)
{
    EXPECT_EQ(core::Fnv1a32().addText("foobar").value(), 0xbf9cf968);
    // The word must go in low byte first for "foob" and "ar" to hash like "foobar".
    EXPECT_EQ(core::Fnv1a64().add(fourCc("foob")).addText("ar").value(), 0x85944171f73967e8);
}

TEST(Blake2b, MatchesB2sum)
{
    EXPECT_EQ(hex(blake2b128(asBytes("abc"))), "cf4ab791c62b8d2b2109c90275287816");
    EXPECT_EQ(hex(blake2b256({})), "0e5751c026e543b2e8ab2eb06099daa1d1e5df47778f7787faab45cdf12fe3a8");

    Blake2b128Stream stream;
    stream.update(asBytes("a"));
    stream.update(asBytes("bc"));
    EXPECT_EQ(stream.finish(), blake2b128(asBytes("abc")));
}

TEST(Ed25519, MatchesRfc8032AndRefusesAnotherMessage)
{
    const SecretSeed seed{0x9d, 0x61, 0xb1, 0x9d, 0xef, 0xfd, 0x5a, 0x60, 0xba, 0x84, 0x4a, 0xf4, 0x92, 0xec, 0x2c, 0xc4,
                          0x44, 0x49, 0xc5, 0x69, 0x7b, 0x32, 0x69, 0x19, 0x70, 0x3b, 0xac, 0x03, 0x1c, 0xae, 0x7f, 0x60};
    const auto key = ed25519PublicKey(seed);
    const auto signature = ed25519Sign({}, seed);
    EXPECT_EQ(hex(key), "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a");
    // Only the first 16 of the 64 signature bytes are compared; verifying it covers the rest.
    EXPECT_TRUE(hex(signature).starts_with("e5564300c360ac729086e2cc806e828a"));
    EXPECT_TRUE(ed25519Verify({}, key, signature));
    EXPECT_FALSE(ed25519Verify(asBytes("x"), key, signature));
}

TEST(Sha256, MatchesSha256sumAroundTheBlockSizeInAnyPieces)
{
    // Padding needs at least nine bytes, so 55 is the longest input that fits one 64-byte block
    // and 56 needs a second.
    const std::pair<std::size_t, const char*> digestsOfLetterA[] = {{0, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},{55, "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},{56, "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},{1000, "41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3"},};
    // Pieces of 63 and 65 bytes fall just short of and just over a block. Length 0 finishes
    // without any update.
    for (const auto& [length, digest] : digestsOfLetterA)
        for (const std::size_t piece : {1, 63, 65}) {
            crypto::Sha256 hash;
            for (std::size_t done = 0; done < length; done += piece)
                hash.update(Bytes(std::min(piece, length - done), 'a'));
            EXPECT_EQ(hex(hash.finish()), digest) << length << " in pieces of " << piece;
        }
}

} // namespace bt6::fmt
