/*
 * Finds object members by a linear scan in text order and reads counts from them under one range
 * rule.
 */
#include "store/json/JsonValue.h"

#include <cmath>

namespace bt6::core::store::json {

const Value* Value::find(std::string_view key) const noexcept
{
    if (kind != Kind::Object)
        return nullptr;
    for (const auto& [name, value] : members)
        if (name == key)
            return &value;
    return nullptr;
}

bool isWholeCount(double number) noexcept
{
    return std::isfinite(number) && number >= 0.0 && number <= static_cast<double>(maxWholeNumber)
        && std::floor(number) == number;
}

bool Value::getUInt(std::string_view key, std::uint64_t& out, bool required) const noexcept
{
    const Value* member = find(key);
    if (member == nullptr) {
        out = 0;
        return !required;
    }
    if (!member->isNumber() || !isWholeCount(member->number))
        return false;
    // The cast is exact because isWholeCount has already ruled out fractions, negatives and values
    // above 2^53 - 1. On failure the output keeps its former value.
    out = static_cast<std::uint64_t>(member->number);
    return true;
}

} // namespace bt6::core::store::json
