#pragma once

namespace bt6::core {

/// 0 to 15 for a hexadecimal digit of either case, -1 for any other byte. Any thread.
constexpr int hexDigitValue(char c) noexcept
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace bt6::core
