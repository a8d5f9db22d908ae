#pragma once

#include <string>
#include <string_view>

namespace bt6::state {

inline constexpr std::size_t maxSanitizedBytes = 4096;

/// Without control characters, and cut at 4096 bytes.
inline std::string sanitizeText(std::string_view text)
{
    std::string clean;
    for (const unsigned char byte : text)
        if (byte >= ' ' && byte != 0x7F && clean.size() < maxSanitizedBytes)
            clean += static_cast<char>(byte);
    return clean;
}

} // namespace bt6::state
