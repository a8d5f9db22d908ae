#include "core/text/UserPaths.h"

#include <array>

namespace bt6::telem {
namespace {

constexpr std::array<std::string_view, 4> userFolderPrefixes{"/Users/", "\\\\Users\\\\", "\\Users\\", "/home/"};
constexpr std::array<std::string_view, 5> keptNames{"USER", "Shared", "Public", "Default", "All Users"};
constexpr std::size_t maxNameBytes = 64;
constexpr std::string_view replacement = "USER";

char foldAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

bool startsWithFolded(std::string_view text, std::size_t at, std::string_view prefix)
{
    if (text.size() - at < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (foldAscii(text[at + i]) != foldAscii(prefix[i]))
            return false;
    return true;
}

bool endsName(char c)
{
    switch (c) {
    case '\0': case '\t': case '\n': case '\r': case '"': case '\'': case ')': case ',':
    case '/': case ';': case '<': case '>': case '\\': case '|':
        return true;
    default:
        return false;
    }
}

bool isKeptName(std::string_view name)
{
    if (name.empty())
        return true;
    for (auto kept : keptNames)
        if (name == kept)
            return true;
    return false;
}

} // namespace

std::string scrubUserPaths(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        std::string_view matched;
        for (auto prefix : userFolderPrefixes)
            if (startsWithFolded(text, i, prefix)) {
                matched = prefix;
                break;
            }
        if (matched.empty()) {
            out += text[i++];
            continue;
        }
        out.append(text.substr(i, matched.size()));
        i += matched.size();
        std::size_t end = i;
        while (end < text.size() && end - i < maxNameBytes && !endsName(text[end]))
            ++end;
        const auto name = text.substr(i, end - i);
        out.append(isKeptName(name) ? name : replacement);
        i = end;
    }
    return out;
}

} // namespace bt6::telem
