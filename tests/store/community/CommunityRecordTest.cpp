/*
 * Pins the rules of the community record that travels inside a file's CBOR metadata map. Handles
 * are checked and trimmed as Unicode text, then a record is encoded, decoded and compared byte for
 * byte. Damaged maps built by mapOf() and bad extras must each produce their exact error text. The
 * last test works one level up, storing a record among other metadata entries and reading it back
 * as valid, absent or invalid.
 */
#include "store/community/CommunityRecord.h"

#include "format/cbor/Writer.h"
#include "store/community/HandleRule.h"

#include <gtest/gtest.h>

namespace bt6::fmt::community {
namespace {

// Version 2 is the baseline that the replacement test later has to tell apart from version 7.
// Tests that need extras add them to their own copy.
CommunityRecord sample()
{
    return {"abc123", "Drummer", 2, 1797466219, {}};
}

// Writes the map straight through the CBOR writer, so a test can build records that
// encodeCommunityRecord() is not asked to produce. Entries go out in the order given, and each
// value must already be encoded CBOR.
Bytes mapOf(const MetaEntries& entries)
{
    cbor::Writer writer;
    writer.beginMap(entries.size());
    for (const auto& entry : entries) {
        writer.writeUnsigned(entry.key);
        writer.writeEncoded(entry.value);
    }
    return writer.take();
}

TEST(HandleRule, AcceptsTrimmedPrintableHandlesOfUpToThirtyTwoCodePoints)
{
    // 32 code points of four bytes each make 128 bytes, so this handle passes only if the limit
    // counts code points. One more letter makes 33 and must fail.
    std::string fourByte;
    for (int i = 0; i < 32; ++i)
        fourByte += "\xf0\x9f\xa5\x81";
    // A no-break space is accepted between letters, while an ideographic space at the end is
    // refused. Control and direction characters fail anywhere, as do overlong, surrogate and
    // cut-off UTF-8. Literals are split after an escape such as \xa0 because a following "b" would
    // otherwise be read as another hex digit.
    const struct {
        std::string handle;
        bool valid;
    } cases[] = {
        {"Drummer", true}, {"two words", true}, {"no\xc2\xa0" "break", true}, {fourByte, true},
        {fourByte + "a", false}, {std::string(33, 'a'), false}, {"", false}, {" lead", false}, {"trail ", false},
        {"x\xe3\x80\x80", false}, {"a\tb", false}, {"a\xc2\x85" "b", false}, {"a\xe2\x80\x8f" "b", false},
        {"a\xe2\x81\xa6" "b", false}, {"\xc0\xaf", false}, {"\xed\xa0\x80", false}, {"\xe2\x82", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isValidHandle(c.handle), c.valid) << c.handle;
    EXPECT_EQ(trimHandle("  name\xe3\x80\x80"), "name");
    EXPECT_EQ(trimHandle("\xe3\x80\x80"), "");
    // Text that is not valid UTF-8 comes back whole, with its outer spaces still there, so
    // trimming never hides the bad byte from the check.
    EXPECT_EQ(trimHandle(" a\xff "), " a\xff ");
    // A tab is not trimmed. It stays in the handle, where isValidHandle() refuses it as a control
    // character.
    EXPECT_EQ(trimHandle(" tab\t"), "tab\t");
}

TEST(CommunityRecord, RoundTripsAndKeepsUnknownKeysVerbatim)
{
    auto record = sample();
    record.extra = {{9, cbor::encodeText("kept")}};
    const auto encoded = encodeCommunityRecord(record);
    ASSERT_TRUE(encoded);
    const auto decoded = decodeCommunityRecord(*encoded);
    ASSERT_TRUE(decoded) << decoded.error().message;
    EXPECT_EQ(*decoded, record);
    // Equal bytes are a stronger demand than equal fields: the unknown key 9 must return in the
    // same place and form.
    EXPECT_EQ(*encodeCommunityRecord(*decoded), *encoded);
}

TEST(CommunityRecord, NamesWhatIsWrongWithADamagedRecord)
{
    const auto text = [](std::string_view s) { return cbor::encodeText(s); };
    const auto number = [](std::uint64_t n) { return cbor::encodeUnsigned(n); };
    const MetaEntries whole{{1, text("abc")}, {2, text("h")}, {3, number(1)}, {4, number(0)}};
    // The added zero byte is itself a complete CBOR integer, so the decoder must insist that one
    // value fills the whole input.
    auto withTrailing = mapOf(whole);
    withTrailing.push_back(0);
    const struct {
        Bytes bytes;
        const char* message;
    } cases[] = {
        {mapOf({{1, text("abc")}, {2, text("h")}, {3, number(1)}}), "community record: missing key 4"},
        {mapOf({{1, number(5)}, {2, text("h")}, {3, number(1)}, {4, number(0)}}),
            "community record: key 1: expected text string"},
        {withTrailing, "community record: trailing bytes (trailing bytes after CBOR value)"},
        {cbor::encodeUnsigned(3), "community record: not a CBOR map (expected map)"},
        {mapOf({{1, text("abc")}, {2, text("h")}, {3, number(0)}, {4, number(0)}}),
            "community record: version must be at least 1"},
        {mapOf({{1, text("a-b")}, {2, text("h")}, {3, number(1)}, {4, number(0)}}),
            "community record: id must be 1-32 letters or digits"},
    };
    for (const auto& c : cases) {
        const auto decoded = decodeCommunityRecord(c.bytes);
        // Stops the test here if decoding succeeds, because the next lines read error().
        ASSERT_FALSE(decoded) << c.message;
        EXPECT_EQ(decoded.error().code, ErrorCode::ModelInvalid);
        EXPECT_EQ(decoded.error().message, c.message);
    }
    // The undamaged map must decode, which shows that each case above fails because of its own
    // change.
    EXPECT_TRUE(decodeCommunityRecord(mapOf(whole)));
}

TEST(CommunityRecord, ValidatesItsExtras)
{
    auto record = sample();
    record.extra = {{3, cbor::encodeUnsigned(1)}};
    EXPECT_EQ(validateCommunityRecord(record).error().message, "community record: key 3 is a typed field");
    record.extra = {{9, cbor::encodeUnsigned(1)}, {9, cbor::encodeUnsigned(2)}};
    EXPECT_EQ(validateCommunityRecord(record).error().message, "community record: key 9 appears twice");
    record.extra = {{9, Bytes{0x18, 0x05}}}; // 5 in a longer form than it needs
    EXPECT_EQ(validateCommunityRecord(record).error().message, "community record: key 9 is not one canonical value");
    // Two complete integers, 1 and 2. Each is canonical alone, but a key holds exactly one value.
    record.extra = {{9, Bytes{0x01, 0x02}}};
    EXPECT_EQ(validateCommunityRecord(record).error().message, "community record: key 9 is not one canonical value");
}

TEST(CommunityRecord, GoesInKeyOrderAndReplacesAnEarlierOne)
{
    // Keys 5 and 40 lie on either side of the record's key 27, so appending or prepending the
    // record would both fail the check on entries[1].
    MetaEntries entries{{5, cbor::encodeUnsigned(1)}, {40, cbor::encodeUnsigned(2)}};
    ASSERT_TRUE(setCommunityRecord(entries, sample()));
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[1].key, 27u);
    auto newer = sample();
    newer.version = 7;
    ASSERT_TRUE(setCommunityRecord(entries, newer));
    ASSERT_EQ(entries.size(), 3u);
    const auto found = findCommunityRecord(entries);
    ASSERT_EQ(found.state, CommunityRecordRead::State::Valid);
    EXPECT_EQ(found.record.version, 7u);

    EXPECT_EQ(findCommunityRecord({{5, cbor::encodeUnsigned(1)}}).state, CommunityRecordRead::State::None);
    // 0xff is the CBOR break code and cannot start a value. A record that is present but
    // unreadable must be reported as Invalid, not None.
    const auto damaged = findCommunityRecord({{27, Bytes{0xff}}});
    EXPECT_EQ(damaged.state, CommunityRecordRead::State::Invalid);
    EXPECT_EQ(damaged.error.code, ErrorCode::ModelInvalid);
}

} // namespace
} // namespace bt6::fmt::community
