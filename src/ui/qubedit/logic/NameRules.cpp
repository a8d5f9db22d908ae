/*
 * Cleans and checks typed names and builds the editor's short label texts.
 * validateArticulationName chains the name functions: trimName, then validateName, which tests the
 * code points from decodeUtf8, then a comparison of names folded by toLowerAscii. Name length and
 * the cut to a short code go by code point, not by byte. The functions share no mutable state.
 */
#include "ui/qubedit/logic/NameRules.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace bt6::ui::qubedit::logic {
namespace {

bool isTrimmed(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isControl(std::uint32_t cp)
{
    // The C0 controls, DEL at 127 and the C1 controls from 128 to 159.
    return cp < 32 || (cp >= 127 && cp <= 159);
}

bool isSeparator(std::uint32_t cp)
{
    return cp == 0x2028 || cp == 0x2029;
}

bool isDirectionControl(std::uint32_t cp)
{
    return (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069);
}

} // namespace

std::optional<std::vector<std::uint32_t>> decodeUtf8(std::string_view text)
{
    std::vector<std::uint32_t> points;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<std::uint8_t>(text[i]);
        std::size_t length = 0;
        std::uint32_t cp = 0;
        // The lead byte's high bits give the length and its low bits start the value. For C3 97
        // the length is 2, and 0x03 shifted by six, combined with 0x17, is 0xD7. A continuation
        // byte in lead position is refused.
        if (lead < 0x80) {
            length = 1;
            cp = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            cp = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            cp = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            cp = lead & 0x07;
        } else {
            return std::nullopt;
        }
        // Has to precede the loop below, which reads the length - 1 bytes after the lead.
        if (i + length > text.size())
            return std::nullopt;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<std::uint8_t>(text[i + k]);
            if (next < 0x80 || next > 0xBF)
                return std::nullopt;
            cp = (cp << 6) | (next & 0x3F);
        }
        points.push_back(cp);
        i += length;
    }
    return points;
}

std::string validateName(std::string_view subject, std::string_view name)
{
    const std::string who{subject};
    const auto points = decodeUtf8(name);
    if (!points)
        return who + " name must be UTF-8 text.";
    // Characters are checked before the length, so an overlong name that holds a tab is refused
    // for the tab.
    for (const std::uint32_t cp : *points) {
        if (isControl(cp))
            return who + " name can't hold a control character such as a tab or a line break.";
        if (isSeparator(cp))
            return who + " name can't hold a line or paragraph separator (U+2028, U+2029): it is shown on one line.";
        if (isDirectionControl(cp))
            return who + " name can't hold a character that changes the direction of the text around it "
                         "(U+202A-U+202E, U+2066-U+2069): the name would be shown in a different order from the one "
                         "it is saved in.";
    }
    // Counts code points: 64 letters of two bytes each pass, though they take 128 bytes.
    if (points->empty() || points->size() > maxNameCodePoints)
        return who + " name is 1-" + std::to_string(maxNameCodePoints) + " characters.";
    return {};
}

std::string trimName(std::string text)
{
    std::size_t first = 0;
    while (first < text.size() && isTrimmed(text[first]))
        ++first;
    std::size_t end = text.size();
    // The bound at first ends the scan when the text is all blanks; substr then starts at the
    // text's size, which is allowed, and gives an empty string.
    while (end > first && isTrimmed(text[end - 1]))
        --end;
    return text.substr(first, end - first);
}

std::string toLowerAscii(std::string text)
{
    // Works by byte. The bytes of a multibyte UTF-8 character are 0x80 or above and never match,
    // so É and é stay different.
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

ArticulationNameCheck validateArticulationName(const std::vector<std::string>& names, std::optional<std::size_t> skip,
                                               const std::string& text)
{
    ArticulationNameCheck check{.name = trimName(text)};
    if (auto refusal = validateName("An articulation's", check.name); !refusal.empty()) {
        check.code = "invalid";
        check.message = std::move(refusal);
        return check;
    }
    const std::string folded = toLowerAscii(check.name);
    // An empty skip equals no index, so then the new name is compared with the whole list. The
    // message quotes the stored spelling: typing "rim" against "RIM" reports "RIM".
    for (std::size_t i = 0; i < names.size(); ++i)
        if (i != skip && toLowerAscii(names[i]) == folded) {
            check.code = "exists";
            check.message = "This QUB already has an articulation called " + names[i] + ".";
            break;
        }
    return check;
}

std::string formatOneDecimal(double value)
{
    std::array<char, 48> text{};
    // The output is cut to the buffer and still terminated. The decimal separator follows the C
    // locale, unlike in formatFactor.
    std::snprintf(text.data(), text.size(), "%.1f", value);
    return text.data();
}

std::string setSummaryText(std::uint64_t samples, std::uint64_t groups)
{
    return std::to_string(samples) + " SAMPLES \u00B7 " + std::to_string(groups) +
           (groups == 1 ? " DYNAMIC GROUP" : " DYNAMIC GROUPS");
}

std::string bandRangeLabel(std::int32_t low, std::int32_t high, std::uint64_t samples)
{
    return " " + std::to_string(low) + "\u2013" + std::to_string(high) + " \u00B7 " + std::to_string(samples) +
           (samples == 1 ? " SAMPLE " : " SAMPLES ");
}

std::string articulationCode(std::string_view name)
{
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 6> codes{{
        {"CENTER", "CTR"},
        {"RIM", "RIM"},
        {"EDGE", "EDG"},
        {"SIDESTICK", "SS"},
        {"FLAM", "FLM"},
        {"GHOST", "GH"},
    }};
    // The match is exact, so "Center" is not found here and ends up as "Cen".
    for (const auto& [word, code] : codes)
        if (name == word)
            return std::string{code};
    // Cut at a code point, so that a name in another script keeps whole characters.
    std::size_t end = 0;
    // One pass takes a lead byte and the continuation bytes (10xxxxxx) after it: "Édge" gives
    // "Édg", four bytes. Shorter names come back whole.
    for (int points = 0; end < name.size() && points < 3; ++points)
        do
            ++end;
        while (end < name.size() && (static_cast<std::uint8_t>(name[end]) & 0xC0) == 0x80);
    return std::string{name.substr(0, end)};
}

std::string percentText(double percent)
{
    // Comes before the clamp and the cast: infinity gives 0, not 100, and NaN never reaches the
    // conversion to int, where it would be undefined.
    if (!std::isfinite(percent))
        percent = 0.0;
    const double clamped = std::clamp(percent, 0.0, 100.0);
    return std::to_string(static_cast<int>(std::floor(clamped + 0.5))) + " %";
}

std::string formatFactor(double factor)
{
    std::array<char, 64> text{};
    const auto written = std::to_chars(text.data(), text.data() + text.size(), factor, std::chars_format::fixed, 2);
    std::string out(text.data(), written.ptr);
    // 2.50 becomes 2.5, and 10.00 becomes "10." here. The point ends the loop, so zeros of the
    // whole part stay, and is itself removed next.
    while (!out.empty() && out.back() == '0')
        out.pop_back();
    if (!out.empty() && out.back() == '.')
        out.pop_back();
    // The two bytes are × in UTF-8.
    return out + "\xC3\x97";
}

} // namespace bt6::ui::qubedit::logic
