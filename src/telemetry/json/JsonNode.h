#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

/// A lenient JSON reader and compact writer for the operating system's crash reports. Numbers keep the characters
/// that made them, objects keep their members in document order with duplicates, and nothing is validated beyond
/// what finding the end of a value needs. Pure; a node belongs to one thread at a time.
namespace bt6::telem {

class JsonNode {
public:
    enum class Kind : std::int32_t { Null = 0, Bool = 1, Number = 2, String = 3, Array = 4, Object = 5 };

    JsonNode() = default;
    JsonNode(JsonNode&& other) noexcept;
    JsonNode& operator=(JsonNode&& other) noexcept;
    JsonNode(const JsonNode&) = delete;
    JsonNode& operator=(const JsonNode&) = delete;

    static JsonNode makeString(std::string bytes);
    static JsonNode makeNumber(std::string decimalText);
    static JsonNode makeBool(bool value);
    static JsonNode makeObject();
    static JsonNode makeArray();

    /// The one immutable null node that failed look-ups return.
    static const JsonNode& nullNode();

    Kind kind() const noexcept { return nodeKind; }
    bool isObject() const noexcept { return nodeKind == Kind::Object; }
    const std::string& text() const noexcept { return nodeText; }
    const std::vector<JsonNode>& items() const noexcept { return elements; }
    const std::vector<std::pair<std::string, JsonNode>>& members() const noexcept { return fields; }

    /// The first member with this key; the null node otherwise.
    const JsonNode& member(std::string_view key) const noexcept;
    const JsonNode& item(std::size_t index) const noexcept;

    std::string asString() const;
    /// As `strtoll` reads the number's text; the fallback for anything else.
    std::int64_t asInt64(std::int64_t fallback) const noexcept;
    /// As `strtoull` reads a number that does not start with "-"; otherwise 0.
    std::uint64_t asUInt64() const noexcept;

    /// Replaces the first member with the key in place, or appends one.
    void set(std::string key, JsonNode value);
    void append(JsonNode value);

    JsonNode clone() const;

    void writeTo(std::string& out) const;
    std::string toJson() const;

private:
    friend class JsonScanner;

    Kind nodeKind = Kind::Null;
    bool boolValue = false;
    std::string nodeText;
    std::vector<JsonNode> elements;
    std::vector<std::pair<std::string, JsonNode>> fields;
};

/// One scan over borrowed bytes, which need not be terminated.
class JsonScanner {
public:
    static constexpr int deepestNesting = 96;

    JsonScanner(std::string_view input, std::size_t start = 0) noexcept : text(input), position(start) {}

    /// Sets `failed` on error and then returns a null node.
    JsonNode scanValue();
    bool scanString(std::string& out);
    bool matchLiteral(std::string_view literal) noexcept;
    void skipSpace() noexcept;

    std::string_view text;
    std::size_t position = 0;
    int depth = 0;
    bool failed = false;

private:
    JsonNode scanObject();
    JsonNode scanArray();
    JsonNode scanNumber();
    bool readHexUnit(std::uint32_t& unit) noexcept;
    JsonNode fail();
};

/// The value at `position`, which then stands after it; nothing, and `position` unchanged, on any error.
std::optional<JsonNode> parseJsonValue(std::string_view text, std::size_t& position);

/// Appends one quoted string with JSON escapes; bytes of 0x80 and above pass unchanged.
void writeJsonString(std::string_view bytes, std::string& out);

} // namespace bt6::telem
