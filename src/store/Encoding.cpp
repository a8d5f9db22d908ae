/*
 * Converts text to and from URL, base64 and hex form, and decides whether a string may serve as a
 * relative path. The path check first tests length, UTF-8 and single characters, then splits at
 * slashes and applies the file name rules to each segment. Malformed input is reported through the
 * return value: false from the base64 decoder and the checks, an empty vector from the hex
 * decoder.
 */
#include "store/Encoding.h"

#include "core/text/Capitals.h"
#include "core/text/HexDigits.h"

#include <array>

namespace bt6::core::store {
namespace {

int base64Value(char c) noexcept
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

// Windows reserves these names in any letter case and with any extension, so only the part before
// the first dot is compared: "nul.tar.gz" is tested as "NUL". "COM1" matches, "COM10" does not.
bool isReservedDeviceName(std::string_view segment)
{
    const std::string upper = core::asciiUpper(segment.substr(0, segment.find('.')));
    static constexpr std::array<std::string_view, 5> plain{"CON", "PRN", "AUX", "NUL", "CLOCK$"};
    for (auto name : plain)
        if (upper == name)
            return true;
    return upper.size() == 4 && (upper.starts_with("COM") || upper.starts_with("LPT")) && upper[3] >= '0'
        && upper[3] <= '9';
}

bool isSafeSegment(std::string_view segment)
{
    // The empty test must come first, since front and back need a character. Refusing a leading
    // dot rules out "." and ".." as well as hidden names. Windows strips trailing dots and spaces,
    // so two different names could otherwise mean one file.
    return !segment.empty() && segment.size() <= 255 && segment.front() != '.' && segment.back() != '.'
        && segment.back() != ' ' && !isReservedDeviceName(segment);
}

} // namespace

// Works byte by byte, so a two-byte UTF-8 character becomes two escapes, such as "%C3%A9". A slash
// is escaped too, so a path passed in whole loses its separators.
std::string urlEncode(std::string_view text)
{
    static constexpr char hexDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const bool kept = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'
            || c == '.' || c == '_' || c == '~';
        if (kept) {
            out += c;
        } else {
            // Without the unsigned cast, a byte above 0x7F could be negative and index outside the
            // digit table.
            const auto byte = static_cast<unsigned char>(c);
            out += '%';
            out += hexDigits[byte >> 4];
            out += hexDigits[byte & 0xF];
        }
    }
    return out;
}

// Empty text succeeds with no bytes. After a failure the output may still hold the groups decoded
// so far.
bool base64Decode(std::string_view text, std::vector<std::uint8_t>& out)
{
    out.clear();
    if (text.size() % 4 != 0)
        return false;
    for (std::size_t group = 0; group < text.size(); group += 4) {
        const bool last = group + 4 == text.size();
        std::uint32_t bits = 0;
        int padding = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            const char c = text[group + i];
            if (c == '=') {
                // Padding may stand only in the last two places of the last group. The test on
                // padding below also refuses a digit after it, as in "AB=C".
                if (!last || i < 2)
                    return false;
                ++padding;
                bits <<= 6;
                continue;
            }
            const int value = base64Value(c);
            if (value < 0 || padding > 0)
                return false;
            bits = (bits << 6) | static_cast<std::uint32_t>(value);
        }
        // The four digits form 24 bits, and each padding sign drops one byte from the end. "TQ=="
        // gives 19 and 16, so the bits are 0x4D0000 and the single byte 0x4D comes out.
        out.push_back(static_cast<std::uint8_t>(bits >> 16));
        if (padding < 2)
            out.push_back(static_cast<std::uint8_t>(bits >> 8));
        if (padding < 1)
            out.push_back(static_cast<std::uint8_t>(bits));
    }
    return true;
}

// Odd length or a bad digit gives an empty result, which a caller can't tell from that of empty
// text.
std::vector<std::uint8_t> hexDecode(std::string_view text)
{
    std::vector<std::uint8_t> out;
    if (text.size() % 2 != 0)
        return out;
    out.reserve(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = core::hexDigitValue(text[i]);
        const int low = core::hexDigitValue(text[i + 1]);
        if (high < 0 || low < 0)
            return {};
        out.push_back(static_cast<std::uint8_t>(high * 16 + low));
    }
    return out;
}

bool isValidUtf8(std::string_view text) noexcept
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int length = 0;
        std::uint32_t codePoint = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            codePoint = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            codePoint = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            codePoint = lead & 0x07;
        } else {
            return false;
        }
        // Ensures that the loop below stays inside the text when a sequence is cut off.
        if (text.size() - i < static_cast<std::size_t>(length))
            return false;
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            codePoint = (codePoint << 6) | (next & 0x3F);
        }
        // Smallest code point for each sequence length, which refuses overlong forms: C0 AF
        // decodes to 0x2F, below the 0x80 that two bytes require. Surrogates and values above
        // 0x10FFFF are refused as well.
        static constexpr std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (codePoint < smallest[length] || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
            return false;
        i += static_cast<std::size_t>(length);
    }
    return true;
}

bool isSafeRelativePath(std::string_view text)
{
    if (text.empty() || text.size() > 1024 || !isValidUtf8(text) || text.front() == '/' || text.back() == '/')
        return false;
    for (const char c : text) {
        // As a signed char, the bytes of non-ASCII characters would be negative and count as
        // control characters.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            return false;
        switch (c) {
        case '"': case '*': case ':': case '<': case '>': case '?': case '\\': case '|':
            return false;
        default:
            break;
        }
    }
    std::size_t start = 0;
    while (true) {
        const auto slash = text.find('/', start);
        // A double slash yields an empty segment, which is refused. The last segment has no slash
        // behind it and runs to the end of the text.
        const auto segment = text.substr(start, slash == std::string_view::npos ? text.npos : slash - start);
        if (!isSafeSegment(segment))
            return false;
        if (slash == std::string_view::npos)
            return true;
        start = slash + 1;
    }
}

} // namespace bt6::core::store
