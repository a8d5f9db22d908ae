#include "core/text/JsonDigits.h"

#include "platform/PathText.h"

#include <algorithm>

namespace bt6::core {

bool mayHoldOverlongNumber(std::string_view text)
{
    if (!fs::isValidUtf8(text))
        return true;
    constexpr std::size_t longestSafeRun = 18, longestSafeRunAfterMinus = 11, longestSafeExponent = 8;
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    const auto isNumberMark = [](char c) { return c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-'; };
    const auto mayLeadNumber = [](unsigned char c) {
        return c <= ' ' || c >= 0x7f || c == '[' || c == ',' || c == ':' || c == '-' || c == '{';
    };
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t start = at;
        if (text[at] == '"' || text[at] == '\'') {
            // The parser reads a string to its closing quote, taking the character after a backslash as it is.
            const char quote = text[at++];
            while (at < text.size() && text[at] != quote)
                at += text[at] == '\\' ? 2 : 1;
            ++at;
            continue;
        }
        std::size_t longestRun = longestSafeRun;
        const bool mayStartNumber = start == 0 || mayLeadNumber(static_cast<unsigned char>(text[start - 1]));
        if (text[at] == '-' && mayStartNumber) {
            // What the parser may skip as white space, then the character that it takes as the first digit.
            ++at;
            while (at < text.size() && (static_cast<unsigned char>(text[at]) <= ' ' || (text[at] & 0x80) != 0))
                ++at;
            if (at == text.size())
                return false;
            ++at;
            longestRun = longestSafeRunAfterMinus;
        } else if (!isDigit(text[at]) || !mayStartNumber) {
            ++at;
            continue;
        }
        // The number goes on through its fraction and exponent, which the parser reads into an int.
        for (std::size_t run = 0; at < text.size() && (isDigit(text[at]) || isNumberMark(text[at])); ++at) {
            if (isNumberMark(text[at])) {
                run = 0;
                longestRun = longestSafeExponent;
            } else if (++run > longestRun) {
                return true;
            }
        }
        at = std::max(at, start + 1);
    }
    return false;
}

} // namespace bt6::core
