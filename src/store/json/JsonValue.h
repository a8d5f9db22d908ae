#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bt6::core::store::json {

/// One JSON value as the services sent it. Objects keep their members in text order, repeated keys included, and a
/// lookup takes the first member with the key, so that what the client reads is what a strict reader reads first.
/// Plain value; any thread.
struct Value {
    /// One member of an object: its key, then its value.
    struct Member;

    enum class Kind : std::uint8_t { Null = 0, Bool = 1, Number = 2, String = 3, Array = 4, Object = 5 };

    Kind kind = Kind::Null;
    bool boolean = false;
    double number = 0.0;
    std::string text; ///< UTF-8 bytes of a string
    std::vector<Value> items;
    std::vector<Member> members;

    bool isNull() const noexcept { return kind == Kind::Null; }
    bool isBool() const noexcept { return kind == Kind::Bool; }
    bool isNumber() const noexcept { return kind == Kind::Number; }
    bool isString() const noexcept { return kind == Kind::String; }
    bool isArray() const noexcept { return kind == Kind::Array; }
    bool isObject() const noexcept { return kind == Kind::Object; }

    /// The first member with exactly this key; null when this is no object or has no such member.
    const Value* find(std::string_view key) const noexcept;

    /// A whole number from 0 to 2^53 - 1 under the key. A missing key (or a value that is no object) writes 0 and
    /// succeeds unless the key is required; a member of any other form fails.
    bool getUInt(std::string_view key, std::uint64_t& out, bool required) const noexcept;
};

struct Value::Member {
    std::string first;
    Value second;
};

/// The largest whole number that a double holds exactly, and so the largest count a service may send.
inline constexpr std::uint64_t maxWholeNumber = 9007199254740991ull;

/// Whether a number is finite, whole and within 0 to 2^53 - 1.
bool isWholeCount(double number) noexcept;

} // namespace bt6::core::store::json
