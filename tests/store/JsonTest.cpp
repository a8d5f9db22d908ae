/*
 * These tests fix what the store's JSON parser accepts, how its values are looked up and how
 * strings are quoted on the way out. Text goes through a parser into a Value tree, and the checks
 * read that tree or the parser's position. The small builders make texts just within and just
 * beyond the parser's limits. One test closes the loop by parsing what the writer quoted.
 */
#include "store/json/JsonParser.h"
#include "store/json/JsonWriter.h"

#include <gtest/gtest.h>

namespace bt6::core::store::json {
namespace {

std::string nested(int depth)
{
    // The arrays sit inside each other: nested(2) is "[[]]".
    return std::string(static_cast<std::size_t>(depth), '[') + std::string(static_cast<std::size_t>(depth), ']');
}

std::string arrayOf(std::size_t count)
{
    std::string text = "[";
    for (std::size_t i = 0; i < count; ++i)
        text += i == 0 ? "0" : ",0";
    return text + "]";
}

std::string objectOf(std::size_t count)
{
    std::string text = "{";
    // Each key gets its own number, as in {"k0":0,"k1":0}, so the count limit is tested without
    // repeated keys.
    for (std::size_t i = 0; i < count; ++i)
        text += (i == 0 ? "\"k" : ",\"k") + std::to_string(i) + "\":0";
    return text + "}";
}

TEST(JsonParser, KeepsRepeatedKeysInTextOrderAndFindsTheFirst)
{
    Value value;
    // Both entries for "status" stay in the list. A caller of find sees the first, so a later
    // duplicate can't change the outcome it reads.
    ASSERT_TRUE(parseDocument(R"({"status":"success","a":1,"status":"error"})", value));
    ASSERT_EQ(value.members.size(), 3u);
    EXPECT_EQ(value.members[2].second.text, "error");
    ASSERT_NE(value.find("status"), nullptr);
    EXPECT_EQ(value.find("status")->text, "success");
    EXPECT_EQ(value.find("missing"), nullptr);
}

TEST(JsonParser, AcceptsAndRefusesTextAsTheGrammarSays)
{
    // The limits are 12 levels of nesting, 65536 array elements and 4096 object members; one more
    // of any of them refuses the whole text.
    const struct {
        std::string text;
        bool accepted;
    } cases[] = {
        {R"( {"a" : [1, -0.5e+2, true, false, null, "x"]} )", true},
        {"0", true},
        {"-0", true},
        {"01", false},
        {"1.", false},
        {".5", false},
        {"+1", false},
        {"1e400", false}, // not finite
        {"NaN", false},
        {"[1,]", false},
        {"{\"a\":1,}", false},
        {"{a:1}", false},
        {"\"tab\there\"", false}, // a raw control byte
        {"\"\\x\"", false},
        {"\"\\ud800\"", false},     // a lone high surrogate
        {"\"\\udc00\"", false},     // a lone low surrogate
        {"[1] 2", false},
        {"", false},
        {"tru", false},
        {nested(12), true},
        {nested(13), false},
        {arrayOf(65536), true},
        {arrayOf(65537), false},
        {objectOf(4096), true},
        {objectOf(4097), false},
    };
    for (const auto& c : cases) {
        Value value;
        // The message is cut to 60 characters because the longest rows run to over a hundred
        // thousand.
        EXPECT_EQ(parseDocument(c.text, value), c.accepted) << c.text.substr(0, 60);
    }
}

TEST(JsonParser, DecodesEscapesToUtf8)
{
    Value value;
    ASSERT_TRUE(parseDocument(R"("a\"\\\/\b\f\n\r\t\u00e9\u20ac\ud83d\ude00")", value));
    // The pair d83d de00 joins to 0x10000 + (0x3d << 10) + 0x200 = 0x1f600, which takes four bytes
    // in UTF-8.
    EXPECT_EQ(value.text, "a\"\\/\b\f\n\r\t\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80");
}

TEST(JsonParser, LeavesThePositionAfterTheValue)
{
    Parser parser(R"( [1,2] {"x":1})");
    Value value;
    ASSERT_TRUE(parser.parseValue(value));
    // The leading space and the five characters of "[1,2]" are used up. The space before the
    // object is left for the next call, which reuses the same Value and must replace the array in
    // it.
    EXPECT_EQ(parser.position(), 6u);
    ASSERT_TRUE(parser.parseValue(value));
    EXPECT_TRUE(value.isObject());
    EXPECT_TRUE(parser.atEnd());
}

TEST(JsonValue, GetUIntTakesOnlyWholeCountsWithinTwoToTheFiftyThree)
{
    // The largest count taken is 2^53 - 1. From 2^53 on, a double can no longer tell each whole
    // number from its neighbour.
    Value object;
    ASSERT_TRUE(parseDocument(R"({"max":9007199254740991,"over":9007199254740992,"neg":-1,"half":1.5,
        "text":"3","null":null,"exp":2e3})", object));
    const struct {
        const char* key;
        bool required, ok;
        std::uint64_t value;
    } cases[] = {
        {"max", true, true, 9007199254740991ull},
        {"exp", true, true, 2000},
        {"over", false, false, 0},
        {"neg", false, false, 0},
        {"half", false, false, 0},
        {"text", false, false, 0},
        {"null", false, false, 0},
        {"missing", false, true, 0},
        {"missing", true, false, 0},
    };
    for (const auto& c : cases) {
        // The 77 shows that success writes the output: an optional key that is missing succeeds
        // and gives 0. A key that is present with the wrong type fails even when it is optional.
        std::uint64_t out = 77;
        EXPECT_EQ(object.getUInt(c.key, out, c.required), c.ok) << c.key;
        if (c.ok) {
            EXPECT_EQ(out, c.value) << c.key;
        }
    }
}

TEST(JsonQuote, EscapesOnlyQuotesBackslashesAndControlBytes)
{
    EXPECT_EQ(quote("a\"b\\c\td\ne\rf\x01g\x1f\x7f\xc3\xa9"), "\"a\\\"b\\\\c\\td\\ne\\rf\\u0001g\\u001f\x7f\xc3\xa9\"");
    EXPECT_EQ(quote(""), "\"\"");
    Value back;
    const std::string awkward("\x02\"\\\n\xe2\x82\xac", 7);
    ASSERT_TRUE(parseDocument(quote(awkward), back));
    EXPECT_EQ(back.text, awkward);
}

} // namespace
} // namespace bt6::core::store::json
