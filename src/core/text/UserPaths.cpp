/*
 * Copies a text from left to right and swaps the account name behind a home-folder prefix for a
 * fixed word. At each position the prefixes are tried first; a hit copies the prefix as written,
 * measures the name and asks whether it stays. Other bytes pass through unchanged.
 */
#include "core/text/UserPaths.h"

#include "platform/PathText.h"

#include <array>

namespace bt6::core {
namespace {

constexpr std::string_view replacement = "USER";

// The doubled form has to be listed: in `\\Users\\abc` the single form would match from the second
// backslash, find an empty name and leave `abc` in place.
constexpr std::array<std::string_view, 4> homePrefixes = {"/Users/", "\\\\Users\\\\", "\\Users\\", "/home/"};
constexpr std::array<std::string_view, 5> keptNames = {"USER", "Shared", "Public", "Default", "All Users"};

bool startsWithFolded(std::string_view text, std::size_t at, std::string_view prefix)
{
    return text.size() - at >= prefix.size() && fs::asciiLower(text.substr(at, prefix.size())) == fs::asciiLower(prefix);
}

} // namespace

bool endsUserName(unsigned char c) noexcept
{
    switch (c) {
    case 0x00: case 0x09: case 0x0A: case 0x0D: case '"': case '\'': case ')': case ',':
    case '/': case ';': case '<': case '>': case '\\': case '|':
        return true;
    default:
        return false;
    }
}

bool isKeptUserName(std::string_view name) noexcept
{
    if (name.empty())
        return true;
    for (const auto kept : keptNames)
        if (name == kept)
            return true;
    return false;
}

std::string scrubUserPaths(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const std::string_view* matched = nullptr;
        for (const auto& prefix : homePrefixes)
            if (startsWithFolded(text, i, prefix)) {
                matched = &prefix;
                break;
            }
        if (matched == nullptr) {
            out.push_back(text[i++]);
            continue;
        }
        out.append(text.substr(i, matched->size()));
        i += matched->size();
        std::size_t end = i;
        while (end < text.size() && end - i < longestUserName && !endsUserName(static_cast<unsigned char>(text[end])))
            ++end;
        const auto name = text.substr(i, end - i);
        out.append(isKeptUserName(name) ? name : replacement);
        // Resumes at the byte that ended the name, so `/home/abc/x` becomes `/home/USER/x` with
        // its slash kept.
        i = end;
    }
    return out;
}

} // namespace bt6::core
