/*
 * Parses JSON by recursive descent over one read position that all methods share. parseValue picks
 * a method by the first character after white space, and arrays and objects call parseValue again
 * with depth + 1 for what they hold. A method returns false at the first thing it refuses and
 * leaves the position and its output as they stand, so a failed parse cannot be resumed.
 * parseValue accepts text that goes on after the value; parseDocument adds the atEnd test that
 * refuses it.
 */
#include "store/json/JsonParser.h"

#include <charconv>
#include <cmath>

namespace bt6::core::store::json {
namespace {

bool isDigit(char c) noexcept
{
    return c >= '0' && c <= '9';
}

// The lead byte carries the top bits and each further byte six more. U+20AC takes the third
// branch: 0xE0 | 2, 0x80 | 0x02, 0x80 | 0x2C, giving E2 82 AC. Surrogates are not tested here;
// parseString must refuse or combine them first.
void appendUtf8(std::string& out, unsigned codePoint)
{
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

} // namespace

void Parser::skipSpace() noexcept
{
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\n' || text[pos] == '\r'))
        ++pos;
}

bool Parser::atEnd()
{
    skipSpace();
    return pos == text.size();
}

bool Parser::parseValue(Value& out, int depth)
{
    // The reset also supplies results: "null" keeps the Null kind and "false" keeps boolean at
    // false, so those cases set less than "true" does.
    out = Value{};
    skipSpace();
    if (pos >= text.size())
        return false;
    switch (text[pos]) {
    case '{':
        return parseObject(out, depth);
    case '[':
        return parseArray(out, depth);
    case '"':
        out.kind = Value::Kind::String;
        return parseString(out.text);
    case 't':
        out.kind = Value::Kind::Bool;
        out.boolean = true;
        return parseLiteral("true");
    case 'f':
        out.kind = Value::Kind::Bool;
        return parseLiteral("false");
    case 'n':
        return parseLiteral("null");
    default:
        out.kind = Value::Kind::Number;
        return parseNumber(out.number);
    }
}

bool Parser::parseLiteral(std::string_view word)
{
    // substr stops at the end of the text, so a cut-off "tru" compares unequal instead of reading
    // past the end. What follows the word is left to the caller: in "truex" the literal succeeds
    // and the x is refused as no separator or end.
    if (text.substr(pos, word.size()) != word)
        return false;
    pos += word.size();
    return true;
}

// The scan enforces JSON's number grammar before the conversion, because std::from_chars also
// takes forms such as "01", ".5" and "inf".
bool Parser::parseNumber(double& out)
{
    const std::size_t start = pos;
    if (pos < text.size() && text[pos] == '-')
        ++pos;
    if (pos >= text.size() || !isDigit(text[pos]))
        return false;
    // A leading zero stands alone: "012" reads as 0 with the position on the 1, which the caller
    // then refuses.
    if (text[pos] == '0')
        ++pos;
    else
        while (pos < text.size() && isDigit(text[pos]))
            ++pos;
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        if (pos >= text.size() || !isDigit(text[pos]))
            return false;
        while (pos < text.size() && isDigit(text[pos]))
            ++pos;
    }
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        ++pos;
        if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
            ++pos;
        if (pos >= text.size() || !isDigit(text[pos]))
            return false;
        while (pos < text.size() && isDigit(text[pos]))
            ++pos;
    }
    const char* first = text.data() + start;
    const char* last = text.data() + pos;
    const auto [end, error] = std::from_chars(first, last, out);
    // A number too large for a double, such as 1e999, makes from_chars report an error and so
    // fails here rather than becoming infinity.
    return error == std::errc{} && end == last && std::isfinite(out);
}

bool Parser::readHex4(unsigned& out) noexcept
{
    // The position never exceeds the text's size, so this subtraction cannot wrap round.
    if (text.size() - pos < 4)
        return false;
    out = 0;
    for (int i = 0; i < 4; ++i) {
        const char c = text[pos++];
        // Each digit moves the earlier ones up four bits: "20aC" builds 0x2, 0x20, 0x20A, 0x20AC.
        out <<= 4;
        if (c >= '0' && c <= '9')
            out |= static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f')
            out |= static_cast<unsigned>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            out |= static_cast<unsigned>(c - 'A' + 10);
        else
            return false;
    }
    return true;
}

// The position must be on the opening quote, which both callers have tested. On success it stands
// just after the closing one.
bool Parser::parseString(std::string& out)
{
    out.clear();
    ++pos; // the opening quote
    while (pos < text.size()) {
        const char c = text[pos++];
        if (c == '"')
            return true;
        // Without the cast, a platform with signed char would see UTF-8 bytes from 0x80 up as
        // negative and refuse them as control characters.
        if (static_cast<unsigned char>(c) < 0x20)
            return false;
        if (c != '\\') {
            out += c;
            continue;
        }
        if (pos >= text.size())
            return false;
        switch (text[pos++]) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
            unsigned unit = 0;
            if (!readHex4(unit))
                return false;
            if (unit >= 0xDC00 && unit <= 0xDFFF)
                return false; // a low surrogate with no high one before it
            if (unit >= 0xD800 && unit <= 0xDBFF) {
                unsigned low = 0;
                if (text.substr(pos, 2) != "\\u")
                    return false;
                pos += 2;
                if (!readHex4(low) || low < 0xDC00 || low > 0xDFFF)
                    return false;
                unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
            }
            appendUtf8(out, unit);
            break;
        }
        default:
            return false;
        }
    }
    return false;
}

bool Parser::parseArray(Value& out, int depth)
{
    out.kind = Value::Kind::Array;
    // The outermost array has depth 0, so the twelfth level has depth 11 and the thirteenth is
    // refused. This also bounds the recursion and with it the stack.
    if (depth >= maxDepth)
        return false;
    ++pos;
    skipSpace();
    // The empty array is settled here because the loop demands a value each time round. For that
    // reason "[1,]" fails: parseValue meets the bracket and tries it as a number.
    if (pos < text.size() && text[pos] == ']') {
        ++pos;
        return true;
    }
    while (true) {
        if (out.items.size() == maxArrayItems)
            return false;
        Value item;
        if (!parseValue(item, depth + 1))
            return false;
        out.items.push_back(std::move(item));
        skipSpace();
        if (pos >= text.size())
            return false;
        const char c = text[pos++];
        if (c == ']')
            return true;
        if (c != ',')
            return false;
    }
}

bool Parser::parseObject(Value& out, int depth)
{
    out.kind = Value::Kind::Object;
    if (depth >= maxDepth)
        return false;
    ++pos;
    skipSpace();
    if (pos < text.size() && text[pos] == '}') {
        ++pos;
        return true;
    }
    while (true) {
        if (out.members.size() == maxObjectMembers)
            return false;
        // White space may follow a comma as well as the brace. A trailing comma fails at the next
        // test, since a closing brace is no quote.
        skipSpace();
        if (pos >= text.size() || text[pos] != '"')
            return false;
        std::string key;
        if (!parseString(key))
            return false;
        skipSpace();
        if (pos >= text.size() || text[pos] != ':')
            return false;
        ++pos;
        Value member;
        if (!parseValue(member, depth + 1))
            return false;
        out.members.push_back({std::move(key), std::move(member)});
        skipSpace();
        if (pos >= text.size())
            return false;
        const char c = text[pos++];
        if (c == '}')
            return true;
        if (c != ',')
            return false;
    }
}

bool parseDocument(std::string_view text, Value& out)
{
    Parser parser(text);
    if (parser.parseValue(out) && parser.atEnd())
        return true;
    // The tree may be whole at this point, as with "{} x", where only the end test failed.
    // Clearing it leaves the caller a Null value after any failure.
    out = Value{};
    return false;
}

bool parseObjectDocument(std::string_view text, Value& out)
{
    // For "[1]" this returns false while the array stays in the output, so callers must go by the
    // result.
    return parseDocument(text, out) && out.isObject();
}

} // namespace bt6::core::store::json
