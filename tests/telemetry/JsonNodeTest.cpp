/*
 * Pins down what the JSON scanner accepts and how the resulting nodes are read, changed and
 * written back. Parsing starts at a position that moves past the value on success and stays put on
 * failure. The scanner is lenient about numbers, which are kept as text and converted only when
 * asked for, and strict about structure and escapes.
 */
#include "telemetry/json/JsonNode.h"

#include <gtest/gtest.h>

namespace bt6::telem {
namespace {

std::optional<JsonNode> parse(std::string_view text)
{
    std::size_t position = 0;
    // The end position is dropped, so a result only says that a value starts the text, not that
    // the whole text was used.
    return parseJsonValue(text, position);
}

std::string nested(int depth, std::string_view inside)
{
    return std::string(static_cast<std::size_t>(depth), '[') + std::string(inside)
           + std::string(static_cast<std::size_t>(depth), ']');
}

} // namespace

TEST(JsonScanner, RefusesWhatCannotBeEnded)
{
    for (const std::string_view text : {"", "  \n", "{\"a\":1,}", "[1,]", "{\"a\" 1}", "\"\\q\"", "\"open",
                                        "[true x]", "{1:2}", "\"\\u12G4\""})
        EXPECT_FALSE(parse(text)) << text;
    for (const std::string_view text : {"{}", "[ ]", "{ \n }", "-", "1-2", "+.", "e"})
        EXPECT_TRUE(parse(text)) << text;
}

TEST(JsonScanner, AFailureLeavesThePositionWhereItWas)
{
    std::size_t position = 3;
    EXPECT_FALSE(parseJsonValue("xx [1,", position));
    EXPECT_EQ(position, 3u);

    position = 0;
    const auto value = parseJsonValue("truex", position);
    ASSERT_TRUE(value);
    EXPECT_EQ(value->kind(), JsonNode::Kind::Bool);
    EXPECT_EQ(position, 4u);
}

TEST(JsonScanner, NestsNinetySixLevelsDeep)
{
    EXPECT_TRUE(parse(nested(96, "")));
    // A scalar counts as a level too: 96 arrays around a 1 make 97 levels, while 95 arrays around
    // it make 96.
    EXPECT_FALSE(parse(nested(96, "1")));
    EXPECT_TRUE(parse(nested(95, "1")));
}

TEST(JsonScanner, NumbersKeepTheirCharacters)
{
    const auto number = parse("-12.50e+3");
    ASSERT_TRUE(number);
    EXPECT_EQ(number->text(), "-12.50e+3");
    // The conversion stops at the decimal point and ignores the exponent. The fallback 7 is for
    // nodes that are not numbers, such as the string "5"; a lone minus sign is a number and gives
    // 0.
    EXPECT_EQ(number->asInt64(7), -12);
    EXPECT_EQ(number->asUInt64(), 0u);
    EXPECT_EQ(parse("-")->asInt64(7), 0);
    EXPECT_EQ(parse("\"5\"")->asInt64(7), 7);
    EXPECT_EQ(parse("18446744073709551615")->asUInt64(), 18446744073709551615u);
}

TEST(JsonScanner, DecodesEscapesAndKeepsRawBytes)
{
    EXPECT_EQ(parse(R"("\uD83D\uDE00")")->asString(), "\xF0\x9F\x98\x80");
    // A lone surrogate is not refused but written as its own three bytes, while a proper pair
    // becomes one four-byte character.
    EXPECT_EQ(parse(R"("\uD83D")")->asString(), "\xED\xA0\xBD");
    EXPECT_EQ(parse("\"a\nb\"")->asString(), "a\nb");
    EXPECT_EQ(parse(R"("\/\b\f\n\r\t")")->asString(), "/\b\f\n\r\t");
}

TEST(JsonNode, DuplicateKeysStayInOrderAndSetReplacesTheFirst)
{
    auto object = std::move(*parse(R"({"a":1,"a":2})"));
    EXPECT_EQ(object.members().size(), 2u);
    // Lookup finds the first of two equal keys, and set replaces that same one and leaves the
    // second alone.
    EXPECT_EQ(object.member("a").text(), "1");
    object.set("a", JsonNode::makeNumber("3"));
    EXPECT_EQ(object.toJson(), R"({"a":3,"a":2})");
    EXPECT_EQ(object.member("b").kind(), JsonNode::Kind::Null);
    EXPECT_EQ(object.item(0).kind(), JsonNode::Kind::Null);
}

TEST(JsonNode, WritesCompactlyWithItsOwnEscapes)
{
    auto object = JsonNode::makeObject();
    object.set("type", JsonNode::makeString(std::string("\x01\"\xC3\xA9/\x08\x0C\x7F", 8)));
    // An empty number text is written as 0, which keeps the output valid JSON.
    object.set("value", JsonNode::makeNumber(""));
    auto list = JsonNode::makeArray();
    list.append(JsonNode::makeBool(false));
    list.append(JsonNode());
    object.set("list", std::move(list));
    EXPECT_EQ(object.toJson(), "{\"type\":\"\\u0001\\\"\xC3\xA9/\\u0008\\u000c\x7F\",\"value\":0,\"list\":[false,null]}");
    EXPECT_EQ(object.clone().toJson(), object.toJson());
}

} // namespace bt6::telem
