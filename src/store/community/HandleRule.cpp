/*
 * Decides whether a text may be a handle and strips white space from its ends, working on code
 * points instead of bytes. The validator and the trimmer both run the strict decoder first, which
 * records each code point with its byte range. The validator then looks at the values, while the
 * trimmer uses the ranges to cut the original text. Trimming does not validate, so a trimmed text
 * still has to pass the validator.
 */
#include "store/community/HandleRule.h"

#include <vector>

namespace bt6::fmt::community {
namespace {

struct CodePoint {
    std::uint32_t value = 0;
    std::size_t start = 0;
    std::size_t end = 0;
};

/// The code points of strictly valid UTF-8; false for anything else.
bool decode(std::string_view text, std::vector<CodePoint>& out)
{
    out.clear();
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        std::uint32_t value = 0;
        if (lead < 0x80) {
            length = 1;
            value = lead;
        } else if (lead >= 0xC0 && lead <= 0xDF) {
            length = 2;
            value = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            value = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF7) {
            length = 4;
            value = lead & 0x07;
        } else {
            return false;
        }
        if (text.size() - i < length)
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if (next < 0x80 || next > 0xBF)
                return false;
            value = (value << 6) | (next & 0x3F);
        }
        // Indexed by sequence length, this refuses a value written in more bytes than it needs: C0
        // 80 decodes to 0, below the 0x80 of length 2. The 0x10FFFF bound is needed because leads
        // up to F7 get this far.
        static constexpr std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (value < smallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            return false;
        out.push_back({value, i, i + length});
        i += length;
    }
    return true;
}

bool isRefusedCodePoint(std::uint32_t c) noexcept
{
    return c <= 0x1F || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F
        || (c >= 0x2028 && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

} // namespace

bool isHandleSpace(std::uint32_t c) noexcept
{
    return c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029
        || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool isValidHandle(std::string_view text) noexcept
{
    // 32 code points of at most 4 bytes make 128, so the size bound turns away no text the later
    // count would accept. Refusing the empty text also lets front() and back() be called below.
    if (text.empty() || text.size() > 128)
        return false;
    std::vector<CodePoint> points;
    if (!decode(text, points) || points.size() > 32)
        return false;
    for (const auto& point : points)
        if (isRefusedCodePoint(point.value))
            return false;
    return !isHandleSpace(points.front().value) && !isHandleSpace(points.back().value);
}

std::string trimHandle(std::string_view text)
{
    std::vector<CodePoint> points;
    if (!decode(text, points))
        return std::string(text);
    std::size_t first = 0;
    while (first < points.size() && isHandleSpace(points[first].value))
        ++first;
    if (first == points.size())
        return {};
    // The walk back needs no lower bound: points[first] is not white space, so it stops there at
    // the latest.
    std::size_t last = points.size() - 1;
    while (isHandleSpace(points[last].value))
        --last;
    return std::string(text.substr(points[first].start, points[last].end - points[first].start));
}

} // namespace bt6::fmt::community
