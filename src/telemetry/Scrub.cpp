/*
 * Removes account names from texts and raw bytes, shortens tag values and converts UTF-16LE text
 * to UTF-8. The byte maskers overwrite in place and never change the buffer's length, so offsets
 * into a binary record stay valid. Each of them looks for the 8-bit form and then for the UTF-16LE
 * form, and adds up both counts. Nothing here keeps state between calls.
 */
#include "telemetry/Scrub.h"

#include "platform/PathText.h"

#include <array>

namespace bt6::telem {
namespace {

constexpr std::size_t longestTagValue = 200;
constexpr std::size_t shortestMaskedText = 8;
constexpr char maskByte = '_';

// Compared byte for byte, case included; "C:\Users\ann" and "C:/Users/ann" both contain one of
// them.
constexpr std::array<std::string_view, 3> maskedPrefixes = {"/Users/", "\\Users\\", "/home/"};
constexpr std::array<std::string_view, 14> bundleSuffixes = {
    ".app", ".component", ".vst3", ".vst", ".aaxplugin", ".clap", ".bundle",
    ".framework", ".plugin", ".appex", ".xpc", ".kext", ".dext", ".driver"};

bool endsWithFolded(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && fs::asciiLower(text.substr(text.size() - suffix.size())) == fs::asciiLower(suffix);
}

// Puts a zero behind each byte, which is the UTF-16LE form of ASCII text: "ab" becomes 61 00 62
// 00.
std::string widened(std::string_view text)
{
    std::string wide;
    wide.reserve(text.size() * 2);
    for (const char c : text) {
        wide.push_back(c);
        wide.push_back('\0');
    }
    return wide;
}

// A name runs from the prefix to a byte that ends it, a control byte, the buffer's end or the
// length limit. Names that core::isKeptUserName accepts stay readable and are not counted.
int maskNarrowNames(std::string& buffer, std::string_view prefix)
{
    int count = 0;
    auto at = buffer.find(prefix);
    while (at != std::string::npos) {
        const auto start = at + prefix.size();
        auto end = start;
        while (end < buffer.size() && end - start < core::longestUserName) {
            const auto c = static_cast<unsigned char>(buffer[end]);
            if (core::endsUserName(c) || c < 0x20)
                break;
            ++end;
        }
        if (!core::isKeptUserName(std::string_view(buffer).substr(start, end - start))) {
            std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(start),
                      buffer.begin() + static_cast<std::ptrdiff_t>(end), maskByte);
            ++count;
        }
        // Goes on at the byte that ended the name, not behind it, as that byte may begin the next
        // prefix.
        at = buffer.find(prefix, end);
    }
    return count;
}

// The same walk in steps of two bytes. The needle is searched by byte, so text at an odd offset is
// found too.
int maskWideNames(std::string& buffer, std::string_view prefix)
{
    const auto needle = widened(prefix);
    int count = 0;
    auto at = buffer.find(needle);
    while (at != std::string::npos) {
        const auto start = at + needle.size();
        auto end = start;
        std::string name;
        while (end + 1 < buffer.size() && name.size() < core::longestUserName) {
            const auto low = static_cast<unsigned char>(buffer[end]);
            const auto high = static_cast<unsigned char>(buffer[end + 1]);
            if (high == 0 && (core::endsUserName(low) || low < 0x20))
                break;
            // The copy only serves the comparison with the kept names, so a unit above 0xFF may
            // stand in it as '?'.
            name.push_back(high == 0 ? static_cast<char>(low) : '?');
            end += 2;
        }
        if (!core::isKeptUserName(name)) {
            // Both bytes of a unit are written, so the masked name is still valid UTF-16LE of the
            // same length.
            for (auto unit = start; unit < end; unit += 2) {
                buffer[unit] = maskByte;
                buffer[unit + 1] = '\0';
            }
            ++count;
        }
        at = buffer.find(needle, end);
    }
    return count;
}

// Stride 1 overwrites each byte; stride 2 overwrites the low bytes of a widened needle and leaves
// its zeros. The needle must not be empty, as the search would then stay at one place forever; the
// length check in maskTextsInBytes sees to that.
int maskOccurrences(std::string& buffer, std::string_view needle, std::size_t stride)
{
    int count = 0;
    auto at = buffer.find(needle);
    while (at != std::string::npos) {
        for (std::size_t i = 0; i < needle.size(); i += stride)
            buffer[at + i] = maskByte;
        ++count;
        at = buffer.find(needle, at + needle.size());
    }
    return count;
}

} // namespace

juce::String scrubText(const juce::String& text)
{
    // A quick test that spares other texts the way through UTF-8 and back. It may let through more
    // than the prefixes match, never less than their exact spelling.
    if (!text.containsIgnoreCase("users") && !text.contains("/home/"))
        return text;
    const auto scrubbed = scrubUserPaths(text.toStdString());
    return juce::String::fromUTF8(scrubbed.data(), static_cast<int>(scrubbed.size()));
}

int maskUserPathsInBytes(std::string& buffer)
{
    int count = 0;
    for (const auto prefix : maskedPrefixes)
        count += maskNarrowNames(buffer, prefix);
    for (const auto prefix : maskedPrefixes)
        count += maskWideNames(buffer, prefix);
    return count;
}

int maskTextsInBytes(std::string& buffer, const std::vector<std::string>& texts)
{
    int count = 0;
    for (const auto& text : texts) {
        // A short text could match unrelated bytes of a binary buffer. The length is that of the
        // 8-bit form.
        if (text.size() < shortestMaskedText)
            continue;
        count += maskOccurrences(buffer, text, 1);
        count += maskOccurrences(buffer, widened(text), 2);
    }
    return count;
}

// Splits at both kinds of slash and searches from the back, so the innermost bundle wins:
// "/x/Drum.component/Contents/MacOS/Drum" gives "Drum.component". Without a bundle the last piece
// is the result, and without pieces an empty string.
std::string moduleNameFromPath(std::string_view path)
{
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    // Runs one step past the end to close the last piece; the size test comes first, so path[i] is
    // not read there.
    for (std::size_t i = 0; i <= path.size(); ++i)
        if (i == path.size() || path[i] == '/' || path[i] == '\\') {
            if (i > start)
                pieces.push_back(path.substr(start, i - start));
            start = i + 1;
        }
    for (auto piece = pieces.rbegin(); piece != pieces.rend(); ++piece)
        for (const auto suffix : bundleSuffixes)
            if (piece->size() > suffix.size() && endsWithFolded(*piece, suffix))
                return std::string(*piece);
    return pieces.empty() ? std::string() : std::string(pieces.back());
}

std::string cleanTagValue(std::string_view value)
{
    std::string line(value);
    for (auto& c : line)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = ' ';
    const auto first = line.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    line = line.substr(first, line.find_last_not_of(' ') - first + 1);
    // Names are masked before the path is reduced, because the last piece can be the account name
    // itself, as in "/Users/ann".
    auto result = scrubUserPaths(line);
    if (result.find_first_of("/\\") != std::string::npos)
        result = moduleNameFromPath(result);
    if (result.size() > longestTagValue) {
        std::size_t cut = longestTagValue;
        // Steps back to the start of a character that the limit would split. With a two-byte
        // character at 199 and 200, byte 200 is a continuation byte, so the cut moves to 199 and
        // the whole character goes.
        while (cut > 0 && (static_cast<unsigned char>(result[cut]) & 0xC0) == 0x80)
            --cut;
        result.resize(cut);
    }
    return result;
}

// Picks the length by range and spreads the bits six to a byte: 0xE9 becomes C3 A9.
void appendUtf8(std::string& out, std::uint32_t cp)
{
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp <= 0xFFFF) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::string utf16leToUtf8(std::string_view buffer, std::size_t offset, std::size_t length)
{
    // Subtracts instead of adding offset and length, as that sum could overflow.
    if (offset > buffer.size() || buffer.size() - offset < length || length < 2)
        return {};
    const auto unitAt = [&](std::size_t i) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(buffer[offset + i]))
               | static_cast<std::uint32_t>(static_cast<unsigned char>(buffer[offset + i + 1])) << 8;
    };
    std::string out;
    std::size_t i = 0;
    // An odd last byte is ignored.
    while (i + 2 <= length) {
        const auto unit = unitAt(i);
        i += 2;
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 2 <= length) {
            const auto next = unitAt(i);
            if (next >= 0xDC00 && next <= 0xDFFF) {
                // Joins a surrogate pair: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. If
                // the second unit is no low surrogate, it is not consumed and the next round reads
                // it on its own.
                appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
                i += 2;
                continue;
            }
        }
        appendUtf8(out, unit);
    }
    return out;
}

juce::MemoryBlock cappedUtf8Bytes(const juce::String& text, std::size_t cap)
{
    const auto bytes = text.getNumBytesAsUTF8();
    // The block copies the bytes, so it does not depend on the string's life. The count leaves out
    // the terminating zero.
    return {text.toRawUTF8(), std::min(cap, bytes)};
}

} // namespace bt6::telem
