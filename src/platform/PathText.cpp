#include "platform/PathText.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <vector>

namespace bt6::fs {
namespace {

constexpr std::string_view separators = "/\\";
constexpr auto npos = std::string_view::npos;

bool isSeparator(char c)
{
    return separators.find(c) != npos;
}

bool isContinuationByte(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

std::size_t extensionStart(std::string_view name)
{
    const auto dot = name.rfind('.');
    return dot == npos || dot == 0 ? name.size() : dot;
}

bool hasDrive(std::string_view path)
{
    return path.size() >= 2 && path[1] == ':' && (path.size() == 2 || isSeparator(path[2]));
}

bool hasShare(std::string_view path)
{
    return path.size() >= 2 && isSeparator(path[0]) && isSeparator(path[1]);
}

/// Two dots never remove the first `protectedCount` components.
std::string normalise(std::string root, std::string_view rest, std::string_view splitAt, std::size_t protectedCount)
{
    std::vector<std::string_view> kept;
    while (!rest.empty()) {
        const auto component = rest.substr(0, rest.find_first_of(splitAt));
        rest.remove_prefix(std::min(rest.size(), component.size() + 1));
        if (component == "..") {
            if (kept.size() > protectedCount)
                kept.pop_back();
        } else if (!component.empty() && component != ".") {
            kept.push_back(component);
        }
    }
    for (const auto component : kept)
        root.append("/").append(component);
    return root.empty() ? "/" : root;
}

} // namespace

std::string joinPath(std::string_view directory, std::string_view name)
{
    std::string path(directory);
    if (!directory.empty() && !name.empty() && !isSeparator(directory.back()))
        path += '/';
    return path.append(name);
}

std::string fileName(std::string_view path)
{
    const auto last = path.find_last_of(separators);
    return std::string(last == npos ? path : path.substr(last + 1));
}

std::string parentPath(std::string_view path)
{
    const auto last = path.find_last_of(separators);
    return std::string(path.substr(0, last == npos ? 0 : last));
}

std::string fileStem(std::string_view path)
{
    const auto name = fileName(path);
    return name.substr(0, extensionStart(name));
}

std::string extension(std::string_view path)
{
    const auto name = fileName(path);
    return asciiLower(name.substr(extensionStart(name)));
}

std::string lowerExtension(std::string_view path)
{
    const auto last = path.find_last_of("./");
    return last == npos || path[last] == '/' ? std::string() : asciiLower(path.substr(last + 1));
}

bool isAudioFileExtension(std::string_view path)
{
    constexpr std::array<std::string_view, 11> known{"wav", "wave", "aif", "aiff", "aifc", "flac",
                                                     "mp3", "ogg",  "m4a", "aac",  "caf"};
    return std::ranges::find(known, lowerExtension(path)) != known.end();
}

std::string absolutePath(std::string_view path)
{
    constexpr std::size_t serverAndShare = 2;
    if (hasDrive(path))
        return normalise(std::string(path.substr(0, 2)), path.substr(2), separators, 0);
    if (hasShare(path))
        return normalise("/", path.substr(2), separators, serverAndShare);
    if (path.starts_with('/'))
        return normalise({}, path, "/", 0);

    std::error_code unreadable;
    return normalise({}, joinPath(std::filesystem::current_path(unreadable).string(), path), "/", 0);
}

std::string asciiLower(std::string_view text)
{
    std::string lower(text);
    for (auto& c : lower)
        if (c >= 'A' && c <= 'Z')
            c += 'a' - 'A';
    return lower;
}

bool isValidUtf8(std::string_view text) noexcept
{
    constexpr std::array<char32_t, 4> smallestCodePoint{0, 0x80, 0x800, 0x10000};
    for (std::size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at++]);
        if (lead < 0x80)
            continue;
        if (lead < 0xC0 || lead >= 0xF8)
            return false;

        const int following = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
        char32_t codePoint = lead & 0x3F >> following;
        for (int i = 0; i < following; ++i, ++at) {
            if (at == text.size() || !isContinuationByte(text[at]))
                return false;
            codePoint = codePoint << 6 | (text[at] & 0x3F);
        }
        const bool isSurrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
        if (codePoint < smallestCodePoint[following] || codePoint > 0x10FFFF || isSurrogate)
            return false;
    }
    return true;
}

std::size_t utf16Length(std::string_view text) noexcept
{
    std::size_t units = 0;
    for (const unsigned char byte : text)
        units += byte >= 0xF0 ? 2 : isContinuationByte(byte) ? 0 : 1;
    return units;
}

} // namespace bt6::fs
