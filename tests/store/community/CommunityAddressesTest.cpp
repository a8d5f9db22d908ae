/*
 * Checks the string rules that community addresses, ids, encoders and catalog queries must keep,
 * without any network. The constants below supply two hosts and known-good prefixes, and a refused
 * address is usually an accepted one with a single detail changed. The general address match is
 * tested first, then the upload, download and preview forms with their own path shapes.
 */
#include "store/community/CommunityAddresses.h"

#include <gtest/gtest.h>

namespace bt6::core::store::community {
namespace {

// Both bases end in a slash, and the first also carries a path, so a match has to cover the bucket
// as well as the host.
const ObjectHosts hosts{"https://objects.example/bucket/", "https://cdn.example/"};
const std::string live = "https://objects.example/bucket/community/live/";
const std::string upload = "https://objects.example/bucket/community/incoming/";
const std::string preview = "https://cdn.example/community-preview/";
const std::string uploadId = "0123456789abcdef0123456789abcdef";

TEST(CommunityId, IsOneToThirtyTwoLettersOrDigits)
{
    // The lengths 32 and 33 pin the upper bound. The last case is a two-byte UTF-8 letter, which
    // must not count as a letter.
    EXPECT_TRUE(isCommunityId("a1B2c"));
    EXPECT_TRUE(isCommunityId(std::string(32, 'z')));
    EXPECT_FALSE(isCommunityId(""));
    EXPECT_FALSE(isCommunityId(std::string(33, 'z')));
    EXPECT_FALSE(isCommunityId("ab-cd"));
    EXPECT_FALSE(isCommunityId("caf\xc3\xa9"));
}

TEST(CommunityEncoders, MatchTheirPublishedForms)
{
    // Three input bytes fill four characters; two bytes need one padding sign and one byte needs
    // two.
    EXPECT_EQ(base64Encode(std::vector<std::uint8_t>{'M', 'a', 'n'}), "TWFu");
    EXPECT_EQ(base64Encode(std::vector<std::uint8_t>{'M', 'a'}), "TWE=");
    EXPECT_EQ(base64Encode(std::vector<std::uint8_t>{'M'}), "TQ==");
    EXPECT_EQ(base64Encode(std::vector<std::uint8_t>{}), "");
    // The SHA-256 of "abc" (FIPS 180-2) and its base64.
    EXPECT_EQ(checksumHeaderValue("BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD"),
        "ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0=");
    // 62 digits make 31 bytes, one short of a SHA-256, while the next case has the right length
    // but a digit that is not hex. Both give an empty string, not a partial value.
    EXPECT_EQ(checksumHeaderValue(std::string(62, 'a')), "");
    EXPECT_EQ(checksumHeaderValue(std::string(63, 'a') + "g"), "");
    // The G stays as it is: capitals beyond F are not hex digits and are left alone.
    EXPECT_EQ(lowerHex("ABCDEFxyzG09"), "abcdefxyzG09");
    EXPECT_EQ(jsonStringArray({}), "[]");
    EXPECT_EQ(jsonStringArray({"a", "b\"c"}), "[\"a\",\"b\\\"c\"]");
}

TEST(SafeSegment, RefusesEncodedSeparatorsAndDots)
{
    // An escape is judged by what it decodes to: %41 is a plain letter and passes, while an
    // encoded slash, backslash, dot or NUL is refused. A cut or non-hex escape is refused too.
    const struct {
        const char* segment;
        bool safe;
    } cases[] = {
        {"a.b", true}, {"%41", true}, {"kit_1-x", true}, {"", false}, {".", false}, {"..", false},
        {"a%2fb", false}, {"a%2Fb", false}, {"%2E", false}, {"%5c", false}, {"%00", false},
        {"a%2", false}, {"a%g1", false}, {"a~b", false}, {"a b", false}, {"a/b", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isSafeSegment(c.segment), c.safe) << c.segment;
    EXPECT_TRUE(isSafeSegment(std::string(512, 'a')));
    EXPECT_FALSE(isSafeSegment(std::string(513, 'a')));
}

TEST(AllowedAddress, NeedsTheWholePrefixAndAPlainQuery)
{
    std::string path, query;
    // The last argument decides whether the second host is accepted as well; the two cdn checks at
    // the end differ in that flag alone.
    EXPECT_TRUE(matchAllowedAddress(hosts, live + "x?a=1&b=%2F~", livePrefix, path, query, false));
    EXPECT_EQ(path, "x");
    EXPECT_EQ(query, "a=1&b=%2F~");
    // The first entry has nothing after the prefix. The last two show that host case matters and
    // that a longer bucket name does not pass as the bucket.
    for (const std::string& refused :
        {live, live + "x?a#b", live + "x?a b", live + "x?a:b", live + "x?a@b",
            std::string("https://OBJECTS.example/bucket/community/live/x"),
            std::string("https://objects.example/bucketx/community/live/x")})
        EXPECT_FALSE(matchAllowedAddress(hosts, refused, livePrefix, path, query, false)) << refused;
    EXPECT_FALSE(matchAllowedAddress(hosts, "https://cdn.example/community/live/x", livePrefix, path, query, false));
    EXPECT_TRUE(matchAllowedAddress(hosts, "https://cdn.example/community/live/x", livePrefix, path, query, true));
}

TEST(AllowedAddress, APrefixWithoutItsSlashOrSchemeMatchesNothing)
{
    for (const ObjectHosts& loose : {ObjectHosts{"", ""}, ObjectHosts{"https://objects.example", ""},
             ObjectHosts{"http://objects.example/", ""}, ObjectHosts{"https://objects.example/bucket", ""}}) {
        std::string path, query;
        EXPECT_FALSE(matchAllowedAddress(loose, "https://objects.example.evil/community/live/x", livePrefix, path,
            query, true)) << loose.objectStore;
        EXPECT_FALSE(matchAllowedAddress(loose, "https://objects.example/bucket/community/live/x", livePrefix, path,
            query, true)) << loose.objectStore;
        EXPECT_FALSE(isPreviewAddress(loose, "community-preview/a/b/c.flac"));
    }
}

TEST(ObjectAddresses, FollowTheirPathForms)
{
    EXPECT_TRUE(isUploadAddress(hosts, upload + uploadId + ".qub?X-Signature=ab", uploadId));
    // The given id may be in capitals, but the address must carry it in lower case.
    EXPECT_TRUE(isUploadAddress(hosts, upload + uploadId + ".qub", "0123456789ABCDEF0123456789ABCDEF"));
    EXPECT_FALSE(isUploadAddress(hosts, upload + "0123456789ABCDEF0123456789ABCDEF.qub", uploadId));
    EXPECT_FALSE(isUploadAddress(hosts, "https://cdn.example/community/incoming/" + uploadId + ".qub", uploadId));
    EXPECT_FALSE(isUploadAddress(hosts, upload + uploadId + ".qub", "0123"));

    EXPECT_TRUE(isDownloadAddress(hosts, live + "abc12/v12/kit.qub?X-Expires=1&X-Signature=ff", "abc12"));
    EXPECT_TRUE(isDownloadAddress(hosts, "https://cdn.example/community/live/abc12/v1/kit.qub", "abc12"));
    // The version is a "v" followed by digits, exactly one file segment follows it, and the id
    // must fill its own segment: abc123 does not pass for abc12.
    for (const std::string& refused : {live + "abc12/v/kit.qub", live + "abc12/v1a/kit.qub",
             live + "abc12/v1/a/kit.qub", live + "abc12/v1/", live + "abc12/v1", live + "other/v1/kit.qub",
             live + "abc12/v1/%2e%2e", live + "abc123/v1/kit.qub"})
        EXPECT_FALSE(isDownloadAddress(hosts, refused, "abc12")) << refused;
    // The address fits the id here; it is refused because "a-b" is not a valid community id.
    EXPECT_FALSE(isDownloadAddress(hosts, live + "a-b/v1/kit.qub", "a-b"));

    EXPECT_TRUE(isPreviewAddress(hosts, preview + "a/b/c.flac"));
    EXPECT_FALSE(isPreviewAddress(hosts, preview + "a/c.flac"));
    EXPECT_FALSE(isPreviewAddress(hosts, preview + "a/b/c.FLAC"));
    EXPECT_FALSE(isPreviewAddress(hosts, preview + "a/b/c.flac?x=1"));
    EXPECT_FALSE(isPreviewAddress(hosts, preview + "a/b/c/d.flac"));
}

TEST(CatalogQuery, BuildsTheQueryStringInFieldOrder)
{
    CatalogQuery byIds;
    byIds.ids = {"a1", "b2"};
    byIds.drum = "kick";
    // A list of ids replaces the other filters, so the drum is left out.
    EXPECT_EQ(buildCatalogQuery(byIds), "ids=a1,b2");

    CatalogQuery browse;
    browse.drum = "kick";
    browse.q = "dry snare";
    browse.page = 1;
    browse.per_page = 24;
    browse.collections = true;
    // Page 1 is not written out.
    EXPECT_EQ(buildCatalogQuery(browse), "drum=kick&q=dry%20snare&per_page=24&group=collections");
    browse.page = 2;
    browse.min_rr = 3;
    // The order is fixed by the builder, not by assignment: min_rr was set last but comes before
    // page.
    EXPECT_EQ(buildCatalogQuery(browse), "drum=kick&q=dry%20snare&min_rr=3&page=2&per_page=24&group=collections");
    EXPECT_EQ(buildCatalogQuery({}), "");
}

} // namespace
} // namespace bt6::core::store::community
