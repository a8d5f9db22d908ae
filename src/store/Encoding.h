#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The text forms that store and community requests and answers use. Any thread; no state.
namespace bt6::core::store {

/// A URL query value: A-Z, a-z, 0-9 and "-._~" kept, every other byte as "%" and two upper-case hex digits.
std::string urlEncode(std::string_view text);

/// Standard base64 with padding. The output is replaced. False for a length that is no multiple of 4, a byte
/// outside the alphabet, or "=" anywhere but the last one or two places.
bool base64Decode(std::string_view text, std::vector<std::uint8_t>& out);

/// Pairs of hex digits of either case as bytes; empty for an odd length or any other byte.
std::vector<std::uint8_t> hexDecode(std::string_view text);

/// Whether a relative path from a service may name a file below a folder of ours on any system: 1 to 1024 bytes of
/// valid UTF-8, no leading or trailing "/", no control byte or reserved character, segments of 1 to 255 bytes that
/// neither begin with "." nor end with "." or a space and are no reserved device name.
bool isSafeRelativePath(std::string_view text);

/// Whether the text is valid UTF-8 (shortest forms, no surrogates, nothing above U+10FFFF).
bool isValidUtf8(std::string_view text) noexcept;

} // namespace bt6::core::store
