#pragma once

#include <string>
#include <string_view>

namespace bt6::core {

/// a to z as A to Z; every other byte unchanged, whatever the locale.
inline std::string asciiUpper(std::string_view text)
{
    std::string upper(text);
    for (auto& c : upper)
        if (c >= 'a' && c <= 'z')
            c -= 'a' - 'A';
    return upper;
}

/// A to Z as a to z; every other byte unchanged, whatever the locale.
constexpr char asciiLower(char c) noexcept
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

} // namespace bt6::core
