#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The public handle of a community account: what the service, the share sheet and a file's community record
// accept. Pure functions; any thread.
namespace bt6::fmt::community {

/// U+0020, U+00A0, U+1680, U+2000 to U+200A, U+2028, U+2029, U+202F, U+205F and U+3000.
bool isHandleSpace(std::uint32_t codePoint) noexcept;

/// 1 to 128 bytes of valid UTF-8 and at most 32 code points, no control or direction mark, no white space at
/// either end.
bool isValidHandle(std::string_view text) noexcept;

/// The text without handle white space at its ends; a text that is not valid UTF-8 comes back unchanged.
std::string trimHandle(std::string_view text);

} // namespace bt6::fmt::community
