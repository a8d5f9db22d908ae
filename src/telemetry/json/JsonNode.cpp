#include "telemetry/json/JsonNode.h"

#include "core/text/HexDigits.h"

#include "telemetry/Scrub.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace bt6::telem {
namespace {

bool isSpace(char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isNumberChar(char c) noexcept
{
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E';
}

} // namespace

JsonNode::JsonNode(JsonNode&& other) noexcept
    : nodeKind(std::exchange(other.nodeKind, Kind::Null)), boolValue(std::exchange(other.boolValue, false)),
      nodeText(std::move(other.nodeText)), elements(std::move(other.elements)), fields(std::move(other.fields))
{
    other.nodeText.clear();
    other.elements.clear();
    other.fields.clear();
}

JsonNode& JsonNode::operator=(JsonNode&& other) noexcept
{
    if (this != &other) {
        nodeKind = std::exchange(other.nodeKind, Kind::Null);
        boolValue = std::exchange(other.boolValue, false);
        nodeText = std::move(other.nodeText);
        elements = std::move(other.elements);
        fields = std::move(other.fields);
        other.nodeText.clear();
        other.elements.clear();
        other.fields.clear();
    }
    return *this;
}

JsonNode JsonNode::makeString(std::string bytes)
{
    JsonNode node;
    node.nodeKind = Kind::String;
    node.nodeText = std::move(bytes);
    return node;
}

JsonNode JsonNode::makeNumber(std::string decimalText)
{
    JsonNode node;
    node.nodeKind = Kind::Number;
    node.nodeText = std::move(decimalText);
    return node;
}

JsonNode JsonNode::makeBool(bool value)
{
    JsonNode node;
    node.nodeKind = Kind::Bool;
    node.boolValue = value;
    return node;
}

JsonNode JsonNode::makeObject()
{
    JsonNode node;
    node.nodeKind = Kind::Object;
    return node;
}

JsonNode JsonNode::makeArray()
{
    JsonNode node;
    node.nodeKind = Kind::Array;
    return node;
}

const JsonNode& JsonNode::nullNode()
{
    static const JsonNode none;
    return none;
}

const JsonNode& JsonNode::member(std::string_view key) const noexcept
{
    if (nodeKind == Kind::Object)
        for (const auto& [name, value] : fields)
            if (name == key)
                return value;
    return nullNode();
}

const JsonNode& JsonNode::item(std::size_t index) const noexcept
{
    return nodeKind == Kind::Array && index < elements.size() ? elements[index] : nullNode();
}

std::string JsonNode::asString() const
{
    return nodeKind == Kind::String ? nodeText : std::string();
}

std::int64_t JsonNode::asInt64(std::int64_t fallback) const noexcept
{
    if (nodeKind != Kind::Number || nodeText.empty())
        return fallback;
    errno = 0;
    return std::strtoll(nodeText.c_str(), nullptr, 10);
}

std::uint64_t JsonNode::asUInt64() const noexcept
{
    if (nodeKind != Kind::Number || nodeText.empty() || nodeText.front() == '-')
        return 0;
    return std::strtoull(nodeText.c_str(), nullptr, 10);
}

void JsonNode::set(std::string key, JsonNode value)
{
    for (auto& [name, existing] : fields)
        if (name == key) {
            existing = std::move(value);
            return;
        }
    fields.emplace_back(std::move(key), std::move(value));
}

void JsonNode::append(JsonNode value)
{
    elements.push_back(std::move(value));
}

JsonNode JsonNode::clone() const
{
    JsonNode copy;
    copy.nodeKind = nodeKind;
    copy.boolValue = boolValue;
    copy.nodeText = nodeText;
    copy.elements.reserve(elements.size());
    for (const auto& element : elements)
        copy.elements.push_back(element.clone());
    copy.fields.reserve(fields.size());
    for (const auto& [name, value] : fields)
        copy.fields.emplace_back(name, value.clone());
    return copy;
}

void JsonNode::writeTo(std::string& out) const
{
    switch (nodeKind) {
    case Kind::Null: out += "null"; break;
    case Kind::Bool: out += boolValue ? "true" : "false"; break;
    case Kind::Number: out += nodeText.empty() ? std::string_view("0") : std::string_view(nodeText); break;
    case Kind::String: writeJsonString(nodeText, out); break;
    case Kind::Array:
        out += '[';
        for (std::size_t i = 0; i < elements.size(); ++i) {
            if (i > 0)
                out += ',';
            elements[i].writeTo(out);
        }
        out += ']';
        break;
    case Kind::Object:
        out += '{';
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (i > 0)
                out += ',';
            writeJsonString(fields[i].first, out);
            out += ':';
            fields[i].second.writeTo(out);
        }
        out += '}';
        break;
    }
}

std::string JsonNode::toJson() const
{
    std::string out;
    writeTo(out);
    return out;
}

void JsonScanner::skipSpace() noexcept
{
    while (position < text.size() && isSpace(text[position]))
        ++position;
}

bool JsonScanner::matchLiteral(std::string_view literal) noexcept
{
    if (text.size() - position < literal.size() || text.substr(position, literal.size()) != literal)
        return false;
    position += literal.size();
    return true;
}

JsonNode JsonScanner::fail()
{
    failed = true;
    return {};
}

JsonNode JsonScanner::scanValue()
{
    skipSpace();
    if (position >= text.size())
        return fail();
    if (++depth > deepestNesting)
        return fail();

    JsonNode node;
    const char c = text[position];
    if (c == '{') {
        node = scanObject();
    } else if (c == '[') {
        node = scanArray();
    } else if (c == '"') {
        std::string bytes;
        if (!scanString(bytes))
            return fail();
        node = JsonNode::makeString(std::move(bytes));
    } else if (matchLiteral("true")) {
        node = JsonNode::makeBool(true);
    } else if (matchLiteral("false")) {
        node = JsonNode::makeBool(false);
    } else if (matchLiteral("null")) {
        node = JsonNode();
    } else {
        node = scanNumber();
    }
    if (failed)
        return {};
    --depth;
    return node;
}

JsonNode JsonScanner::scanObject()
{
    ++position;
    auto node = JsonNode::makeObject();
    skipSpace();
    if (position < text.size() && text[position] == '}') {
        ++position;
        return node;
    }
    while (!failed) {
        skipSpace();
        std::string key;
        if (!scanString(key))
            return fail();
        skipSpace();
        if (position >= text.size() || text[position] != ':')
            return fail();
        ++position;
        auto value = scanValue();
        if (failed)
            return {};
        node.fields.emplace_back(std::move(key), std::move(value));
        skipSpace();
        if (position < text.size() && text[position] == ',') {
            ++position;
            continue;
        }
        if (position < text.size() && text[position] == '}') {
            ++position;
            return node;
        }
        return fail();
    }
    return {};
}

JsonNode JsonScanner::scanArray()
{
    ++position;
    auto node = JsonNode::makeArray();
    skipSpace();
    if (position < text.size() && text[position] == ']') {
        ++position;
        return node;
    }
    while (!failed) {
        auto element = scanValue();
        if (failed)
            return {};
        node.elements.push_back(std::move(element));
        skipSpace();
        if (position < text.size() && text[position] == ',') {
            ++position;
            continue;
        }
        if (position < text.size() && text[position] == ']') {
            ++position;
            return node;
        }
        return fail();
    }
    return {};
}

JsonNode JsonScanner::scanNumber()
{
    const auto start = position;
    while (position < text.size() && isNumberChar(text[position]))
        ++position;
    if (position == start)
        return fail();
    return JsonNode::makeNumber(std::string(text.substr(start, position - start)));
}

bool JsonScanner::readHexUnit(std::uint32_t& unit) noexcept
{
    if (text.size() - position < 4)
        return false;
    unit = 0;
    for (int i = 0; i < 4; ++i) {
        const int digit = core::hexDigitValue(text[position + static_cast<std::size_t>(i)]);
        if (digit < 0)
            return false;
        unit = unit << 4 | static_cast<std::uint32_t>(digit);
    }
    position += 4;
    return true;
}

bool JsonScanner::scanString(std::string& out)
{
    if (position >= text.size() || text[position] != '"')
        return false;
    ++position;
    while (position < text.size()) {
        const char c = text[position++];
        if (c == '"')
            return true;
        if (c != '\\') {
            out.push_back(c);
            continue;
        }
        if (position >= text.size())
            return false;
        switch (const char escape = text[position++]) {
        case '"': case '\\': case '/': out.push_back(escape); break;
        case 'b': out.push_back('\b'); break;
        case 'f': out.push_back('\f'); break;
        case 'n': out.push_back('\n'); break;
        case 'r': out.push_back('\r'); break;
        case 't': out.push_back('\t'); break;
        case 'u': {
            std::uint32_t unit = 0;
            if (!readHexUnit(unit))
                return false;
            if (unit >= 0xD800 && unit <= 0xDBFF && text.size() - position >= 6 && text[position] == '\\'
                && text[position + 1] == 'u') {
                position += 2;
                std::uint32_t second = 0;
                if (!readHexUnit(second))
                    return false;
                unit = 0x10000 + ((unit - 0xD800) << 10) + (second - 0xDC00);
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

std::optional<JsonNode> parseJsonValue(std::string_view text, std::size_t& position)
{
    JsonScanner scanner(text, position);
    auto node = scanner.scanValue();
    if (scanner.failed)
        return std::nullopt;
    position = scanner.position;
    return node;
}

void writeJsonString(std::string_view bytes, std::string& out)
{
    out.push_back('"');
    for (const char c : bytes) {
        switch (c) {
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
                out += escaped;
            } else {
                out.push_back(c);
            }
        }
    }
    out.push_back('"');
}

} // namespace bt6::telem
