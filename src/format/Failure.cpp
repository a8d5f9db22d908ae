/*
 * Holds the text conversions that the failure template picks by the type of each message part.
 */
#include "format/Failure.h"

#include <array>
#include <charconv>

namespace bt6::fmt {

void detail::appendPart(std::string& message, std::string_view text)
{
    message += text;
}

void detail::appendPart(std::string& message, ChunkType type)
{
    message += chunkTypeText(type);
}

void detail::appendPart(std::string& message, Hex number)
{
    // Sixteen digits hold the largest 64-bit value, so the conversion has room for any number.
    std::array<char, 16> digits{};
    message.append(digits.data(), std::to_chars(digits.begin(), digits.end(), number.value, 16).ptr);
}

Error numberedFailure(int number, ErrorCode code)
{
    return failWith(code, errorWithCode(number));
}

} // namespace bt6::fmt
