#pragma once

#include "core/Result.h"

#include <stdexcept>

namespace bt6::test {

/// "ok", or a failure as "BadMagic: the message". Comparing this shows all there is to know when a test fails.
template <class Value>
std::string outcomeOf(const fmt::Result<Value>& result)
{
    return result ? "ok" : std::string{fmt::errorCodeName(result.error().code)} + ": " + result.error().message;
}

/// The value of a step that must succeed; a failure ends the test with its message.
template <class Value>
Value valueOf(fmt::Result<Value> result)
{
    if (!result)
        throw std::runtime_error(outcomeOf(result));
    return std::move(result).value();
}

} // namespace bt6::test
