#pragma once

#include "store/json/JsonValue.h"

#include <cstddef>
#include <string_view>

namespace bt6::core::store::json {

/// Reads JSON text from outside into a `Value` tree: numbers as finite doubles, strings decoded to UTF-8, objects
/// with their members in text order. Refuses more than 12 nested arrays and objects, arrays of more than 65,536 items, objects of
/// more than 4,096 members, numbers that are not finite and text that is not JSON. Any thread; no state between
/// calls.
class Parser {
public:
    static constexpr int maxDepth = 12;
    static constexpr std::size_t maxArrayItems = 65536;
    static constexpr std::size_t maxObjectMembers = 4096;

    explicit Parser(std::string_view text) noexcept : text(text) {}

    /// One value at the read position (after white space), which then stands after the value. `depth` is the
    /// number of arrays and objects around the value: 0 for a whole document.
    bool parseValue(Value& out, int depth = 0);

    std::size_t position() const noexcept { return pos; }
    bool atEnd();

private:
    void skipSpace() noexcept;
    bool parseString(std::string& out);
    bool parseNumber(double& out);
    bool parseLiteral(std::string_view word);
    bool parseArray(Value& out, int depth);
    bool parseObject(Value& out, int depth);
    bool readHex4(unsigned& out) noexcept;

    std::string_view text;
    std::size_t pos = 0;
};

/// The whole text as one JSON value, with nothing but white space after it.
bool parseDocument(std::string_view text, Value& out);

/// The whole text as one JSON object.
bool parseObjectDocument(std::string_view text, Value& out);

} // namespace bt6::core::store::json
