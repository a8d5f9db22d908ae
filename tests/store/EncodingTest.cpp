/*
 * These tests pin down the store's text codecs, its path check and the check that a download
 * answer holds the bytes that were asked for. Most run a table in which each row pairs an input
 * with the verdict it must get, and the row's text is streamed into the failure message. The
 * functions under test keep no state between rows, so the order of rows is free.
 */
#include "store/Encoding.h"
#include "store/http/HttpResponse.h"

#include <gtest/gtest.h>

namespace bt6::core::store {
namespace {

TEST(UrlEncode, KeepsUnreservedBytesAndEscapesTheRestInUpperCase)
{
    EXPECT_EQ(urlEncode("aZ09-._~"), "aZ09-._~");
    // The escape works byte by byte: é is two bytes in UTF-8, so it becomes %C3%A9 and not one
    // escape.
    EXPECT_EQ(urlEncode("dry snare/&=?\xc3\xa9"), "dry%20snare%2F%26%3D%3F%C3%A9");
    // The length is given because a string built from the bare literal would stop at the zero byte
    // and be empty.
    EXPECT_EQ(urlEncode(std::string("\0", 1)), "%00");
}

TEST(Base64Decode, TakesOnlyPaddedStandardBase64)
{
    // "+/+/" holds the sextets 62, 63, 62, 63, which join to fb ff bf. The "-" and "_" of the URL
    // alphabet are refused, and so is text after the padding.
    const struct {
        const char* text;
        bool ok;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"", true, {}},
        {"TWFu", true, {'M', 'a', 'n'}},
        {"TWE=", true, {'M', 'a'}},
        {"TQ==", true, {'M'}},
        {"+/+/", true, {0xfb, 0xff, 0xbf}},
        {"TQ=", false, {}},
        {"T===", false, {}},
        {"=QQQ", false, {}},
        {"TQ==TWFu", false, {}},
        {"TW-u", false, {}},
        {"TW_u", false, {}},
        {"TQ=a", false, {}},
    };
    for (const auto& c : cases) {
        // The output starts with old bytes, so a good decode must replace them. The empty text is
        // the sharpest case: it succeeds and must leave nothing.
        std::vector<std::uint8_t> out{1, 2, 3};
        EXPECT_EQ(base64Decode(c.text, out), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(out, c.bytes) << c.text;
        }
    }
}

TEST(HexDecode, GivesNothingForOddLengthsOrOtherBytes)
{
    EXPECT_EQ(hexDecode("00aBfF"), (std::vector<std::uint8_t>{0x00, 0xab, 0xff}));
    EXPECT_TRUE(hexDecode("abc").empty());
    EXPECT_TRUE(hexDecode("0g").empty());
    EXPECT_TRUE(hexDecode("").empty());
}

TEST(IsSafeRelativePath, RefusesWhatCouldLeaveOrMisnameAFolder)
{
    // A device name counts with an extension and in either case, but COM10 and CONSOLE are
    // ordinary names. One folder or file name may take 255 bytes, not 256.
    const struct {
        std::string path;
        bool safe;
    } cases[] = {
        {"Kits/Kick.qub", true},
        {"kit.QUB", true},
        {"caf\xc3\xa9/x", true},
        {"", false},
        {"/abs", false},
        {"dir/", false},
        {"a//b", false},
        {"../x", false},
        {".hidden", false},
        {"a/./b", false},
        {"name.", false},
        {"name ", false},
        {"a\\b", false},
        {"c:x", false},
        {"a?b", false},
        {"a\x01", false},
        {"a\x7f", false},
        {"\xc3", false},      // cut UTF-8
        {"\xed\xa0\x80", false}, // a surrogate
        {"CON", false},
        {"con.qub", false},
        {"sub/LPT9.txt", false},
        {"COM10", true},
        {"CONSOLE", true},
        {"clock$.x", false},
        {std::string(256, 'a'), false},
        {std::string(255, 'a'), true},
        {std::string(1025, 'a'), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isSafeRelativePath(c.path), c.safe) << c.path;
}

TEST(MatchesRange, AcceptsOnlyTheExactRestOfTheFile)
{
    // The arguments of matchesRange are the first byte wanted and the size of the whole file. From
    // 100 of 200, the answer must be a 206 naming bytes 100-199/200, with a length of 100 if one
    // is given.
    const auto answer = [](int status, std::string range, std::string length, std::string encoding = {}) {
        HttpResponse r;
        r.status = status;
        r.contentRange = std::move(range);
        r.contentLength = std::move(length);
        r.contentEncoding = std::move(encoding);
        return r;
    };
    EXPECT_TRUE(answer(200, "", "200").matchesRange(0, 200));
    EXPECT_TRUE(answer(200, "", "").matchesRange(0, 200));
    EXPECT_TRUE(answer(206, "bytes 100-199/200", "100").matchesRange(100, 200));
    EXPECT_TRUE(answer(206, "bytes 100-199/200", "100", "identity").matchesRange(100, 200));
    EXPECT_FALSE(answer(206, "bytes 100-199/300", "100").matchesRange(100, 200));
    EXPECT_FALSE(answer(206, "bytes 100-199/200", "99").matchesRange(100, 200));
    EXPECT_FALSE(answer(206, "bytes 100-199/200", "+100").matchesRange(100, 200));
    EXPECT_FALSE(answer(206, "bytes 101-199/200", "").matchesRange(100, 200));
    EXPECT_FALSE(answer(206, "items 100-199/200", "").matchesRange(100, 200));
    // A 200 carries the file from its start, so it can't continue at 100.
    EXPECT_FALSE(answer(200, "", "").matchesRange(100, 200));
    EXPECT_FALSE(answer(200, "bytes 0-199/200", "").matchesRange(0, 200));
    EXPECT_FALSE(answer(200, "", "200", "gzip").matchesRange(0, 200));
    // Nothing is left to fetch when the start equals the size, so no answer matches.
    EXPECT_FALSE(answer(206, "bytes 200-199/200", "0").matchesRange(200, 200));
    EXPECT_FALSE(answer(200, "", "").matchesRange(0, 0));
    EXPECT_FALSE(answer(204, "", "").matchesRange(0, 200));
}

} // namespace
} // namespace bt6::core::store
