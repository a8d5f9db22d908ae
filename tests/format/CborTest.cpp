/*
 * Pins down the restricted CBOR profile: each value has one encoding, the writer produces it and
 * the reader refuses the others. Tables pair values with hex digits and check both directions, or
 * pair malformed input with the exact error text. The last test walks a map by hand, to show which
 * calls the reader accepts at each point and that a refused call leaves its state as it was.
 */
#include "format/SampleSet.h"
#include "format/cbor/Reader.h"
#include "format/cbor/Writer.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace bt6::fmt;
using namespace bt6::test;

namespace {

Result<Unit> readOneValue(const Bytes& bytes)
{
    // readRaw takes one complete item, nested ones included; finish then objects to whatever
    // follows it, as in the case "00 00".
    cbor::Reader reader{bytes};
    BT6_TRY(reader.readRaw());
    return reader.finish();
}

} // namespace

// The vectors of these two tests are those of RFC 8949, appendix A, and the edges between the widths.
TEST(Cbor, IntegersTakeTheirShortestForm)
{
    // Values up to 23 fit into the first byte; beyond that 1, 2, 4 or 8 bytes follow. The pairs
    // 23/24, 255/256 and 65535/65536 sit on either side of a change of width.
    const std::pair<std::uint64_t, const char*> cases[] = {{0, "00"},
                                                           {23, "17"},
                                                           {24, "1818"},
                                                           {255, "18ff"},
                                                           {256, "190100"},
                                                           {65535, "19ffff"},
                                                           {65536, "1a00010000"},
                                                           {1000000000000, "1b000000e8d4a51000"},
                                                           {UINT64_MAX, "1bffffffffffffffff"}};
    for (const auto& [value, digits] : cases) {
        const Bytes encoded = hex(digits);
        EXPECT_EQ(cbor::encodeUnsigned(value), encoded);
        EXPECT_EQ(valueOf(cbor::Reader{encoded}.readUnsigned()), value);
    }
}

TEST(Cbor, FloatsTakeTheNarrowestExactWidth)
{
    // A narrower width is taken only if it loses nothing. 65504 is the largest half, and 65505
    // needs more bits than a half has, so it becomes a single. 2^-24 is the smallest half, which
    // leaves 2^-25 to the next width, and 1.1 is exact in neither.
    const std::pair<double, const char*> cases[] = {{0.0, "f90000"},
                                                    {-0.0, "f98000"},
                                                    {1.5, "f93e00"},
                                                    {-4.0, "f9c400"},
                                                    {65504.0, "f97bff"},
                                                    {5.960464477539063e-8, "f90001"},
                                                    {0.00006103515625, "f90400"},
                                                    {0x1p-25, "fa33000000"},
                                                    {65505.0, "fa477fe100"},
                                                    {100000.0, "fa47c35000"},
                                                    {3.4028234663852886e+38, "fa7f7fffff"},
                                                    {1.1, "fb3ff199999999999a"},
                                                    {1.0e+300, "fb7e37e43c8800759c"},
                                                    {-HUGE_VAL, "f9fc00"}};
    for (const auto& [value, digits] : cases) {
        const Bytes encoded = hex(digits);
        // The bytes tell -0.0 from 0.0, which the comparison of the values below can't.
        EXPECT_EQ(cbor::encodeFloat(value), encoded) << value;
        EXPECT_EQ(valueOf(cbor::Reader{encoded}.readFloat()), value);
    }
    // NaN stands apart from the table because it never equals itself. Its sign and payload are
    // dropped, so all NaNs share one encoding.
    EXPECT_EQ(cbor::encodeFloat(-std::nan("5")), hex("f97e00"));
    EXPECT_TRUE(std::isnan(valueOf(cbor::Reader{hex("f97e00")}.readFloat())));
}

TEST(Cbor, EveryOtherEncodingIsRefused)
{
    // Four nested arrays are the limit, so a fifth container fails even when empty. The lengths of
    // all ones have to be refused as truncated, without overflowing a sum or reserving memory for
    // them. "18 17" is 23 in two bytes where one would do.
    const std::pair<const char*, const char*> cases[] = {
        {"81 81 81 81 20", "ok"},
        {"81 81 81 81 80", "CborDepth: container nesting exceeds depth 4"},
        {"", "CborNonCanonical: truncated CBOR item"},
        {"5b ffffffffffffffff", "CborNonCanonical: truncated CBOR item"},
        {"9b ffffffffffffffff 00", "CborNonCanonical: truncated CBOR item"},
        {"18 17", "CborNonCanonical: integer/length not in shortest form"},
        {"78 01 61", "CborNonCanonical: integer/length not in shortest form"},
        {"5f", "CborNonCanonical: indefinite-length item (definite-length only)"},
        {"fa 3f800000", "CborNonCanonical: float not in shortest form (fits half)"},
        {"fb 3ff0000000000000", "CborNonCanonical: float not in shortest form (fits single)"},
        {"f9 fe00", "CborNonCanonical: non-canonical NaN (must be f9 7e00)"},
        {"fa 7fc00000", "CborNonCanonical: non-canonical NaN (must be f9 7e00)"},
        {"a2 03 00 02 00", "CborNonCanonical: map keys not in ascending order"},
        {"00 00", "CborNonCanonical: trailing bytes after CBOR value"},
        {"a2 01 00 01 00", "CborDuplicateKey: duplicate map key"},
        {"a1 61 61 00", "CborType: map keys must be unsigned integers"},
        {"f6", "CborType: unsupported simple value (profile allows false/true only)"},
        {"f8 20", "CborType: extended simple value (profile allows false/true only)"},
        {"1c", "CborType: reserved CBOR additional-info value"},
        {"c0 00", "CborTag: CBOR tag encountered — the restricted profile's tag allowlist is empty"},
    };
    for (const auto& [digits, outcome] : cases)
        EXPECT_EQ(outcomeOf(readOneValue(hex(digits))), outcome) << digits;
}

TEST(Cbor, KeysAndValuesMustBeReadInTurn)
{
    // The entries are passed with key 5 first; the writer sorts them, as the reader insists on
    // ascending keys.
    const Bytes map = cbor::encodeMap({{5, hex("80")}, {1, hex("f5")}});
    ASSERT_EQ(map, hex("a2 01 f5 05 80"));

    cbor::Reader reader{map};
    // Refused calls consume nothing: enterMap still succeeds after this one, and each misplaced
    // call below is followed by the right one at the same spot.
    EXPECT_EQ(outcomeOf(reader.nextMapKey()), "CborType: nextMapKey outside a map");
    EXPECT_EQ(valueOf(reader.enterMap()), 2u);
    EXPECT_EQ(outcomeOf(reader.readBool()), "CborType: map key expected (use nextMapKey)");
    EXPECT_EQ(valueOf(reader.nextMapKey()), 1u);
    EXPECT_EQ(outcomeOf(reader.nextMapKey()), "CborType: map value expected, not a key");
    EXPECT_TRUE(valueOf(reader.readBool()));
    EXPECT_EQ(valueOf(reader.nextMapKey()), 5u);
    // An empty array is closed as soon as it is entered. The map isn't closed by its last value:
    // nextMapKey first has to report that no key is left, and until then finish() fails.
    EXPECT_EQ(valueOf(reader.enterArray()), 0u);
    EXPECT_EQ(outcomeOf(reader.finish()), "CborNonCanonical: unterminated container");
    EXPECT_EQ(valueOf(reader.nextMapKey()), std::nullopt);
    EXPECT_EQ(outcomeOf(reader.finish()), "ok");
}
