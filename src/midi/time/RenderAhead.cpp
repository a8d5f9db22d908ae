/*
 * Scans ini text line by line for one key inside the host's section and turns its digits into a
 * bounded number of milliseconds.
 */
#include "midi/time/RenderAhead.h"

#include <algorithm>
#include <charconv>

namespace bt6 {
namespace {

/// Removes the first line from `text` and returns it trimmed.
std::string_view takeLine(std::string_view& text)
{
    auto line = text.substr(0, text.find('\n'));
    text.remove_prefix(std::min(text.size(), line.size() + 1));
    // On a blank line the search gives `npos`, which wraps to 0 when 1 is added and leaves an
    // empty line.
    line = line.substr(0, line.find_last_not_of(" \t\r") + 1);
    return line.substr(std::min(line.size(), line.find_first_not_of(" \t")));
}

int parseMilliseconds(std::string_view digits)
{
    constexpr std::size_t mostDigits = 9;
    constexpr int longestMs = 5000;
    // Nine digits fit an `int`, so the parse cannot overflow. A sign or an inner space gives the
    // default, while 12000 is cut to 5000.
    if (digits.empty() || digits.size() > mostDigits || digits.find_first_not_of("0123456789") != digits.npos)
        return kDefaultRenderAheadMs;

    int ms = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), ms);
    return std::min(ms, longestMs);
}

} // namespace

int readRenderAheadMs(std::string_view iniText) noexcept
{
    constexpr std::string_view key = "renderaheadlen=";
    bool inHostSection = false;
    while (!iniText.empty()) {
        const auto line = takeLine(iniText);
        // Any other section header ends the host's section. The first matching key decides, even
        // if its value is unusable.
        if (line.starts_with('['))
            inHostSection = line == "[REAPER]" || line == "[reaper]";
        else if (inHostSection && line.starts_with(key))
            return parseMilliseconds(line.substr(key.size()));
    }
    return kDefaultRenderAheadMs;
}

} // namespace bt6
