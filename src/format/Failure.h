#pragma once

#include "core/Result.h"
#include "format/container/ChunkType.h"

#include <concepts>
#include <string>
#include <string_view>

namespace bt6::fmt {

/// A number that a message shows in hexadecimal.
struct Hex {
    std::uint64_t value = 0;
};

namespace detail {
void appendPart(std::string& message, std::string_view text);
void appendPart(std::string& message, ChunkType type);
void appendPart(std::string& message, Hex number);
void appendPart(std::string& message, std::integral auto number)
{
    message += std::to_string(number);
}
} // namespace detail

/// An error whose message is the parts in a row: texts as they are, numbers in decimal, chunk types as their letters.
template <class... Parts>
Error failure(ErrorCode code, const Parts&... parts)
{
    std::string message;
    (detail::appendPart(message, parts), ...);
    return {code, std::move(message)};
}

/// A broken rule that is known by its number alone: "E8247".
Error numberedFailure(int number, ErrorCode code = ErrorCode::ModelInvalid);

} // namespace bt6::fmt
