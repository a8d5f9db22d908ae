/*
 * Turns a pack's folder text into a list of folder paths below a root. installFolders splits the
 * text and joins on each piece that safeFolderSegment leaves non-empty, so "." and ".." cannot
 * climb out. The functions work on text alone and touch no disk.
 */
#include "store/download/InstallFolders.h"

#include <array>

namespace bt6::core::store {
namespace {

bool isRefusedByte(unsigned char c)
{
    if (c < 0x20 || c == 0x7F)
        return true;
    switch (c) {
    case '<': case '>': case ':': case '"': case '/': case '\\': case '|': case '?': case '*':
        return true;
    default:
        return false;
    }
}

bool isDeviceName(std::string_view segment)
{
    std::string stem;
    // The part before the first dot decides, so "con.txt" counts as the device CON.
    for (char c : segment.substr(0, segment.find('.')))
        stem += c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c;
    static constexpr std::array<std::string_view, 5> names{"CON", "PRN", "AUX", "NUL", "CLOCK$"};
    for (auto name : names)
        if (stem == name)
            return true;
    return stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) && stem[3] >= '0'
        && stem[3] <= '9';
}

constexpr std::size_t maxSegmentBytes = 255;

} // namespace

std::string safeFolderSegment(std::string_view segment)
{
    std::string out;
    for (char c : segment.substr(0, maxSegmentBytes))
        out += isRefusedByte(static_cast<unsigned char>(c)) ? '_' : c;
    // Trimming comes before the device test, or "CON " would pass it and the trimmed name would be
    // CON.
    while (!out.empty() && (out.back() == '.' || out.back() == ' '))
        out.pop_back();
    while (!out.empty() && out.front() == ' ')
        out.erase(out.begin());
    if (out.empty() || out == "." || out == "..")
        return {};
    // A leading dot would hide the folder on Unix-like systems: ".kits" becomes "_kits".
    if (out.front() == '.')
        out.front() = '_';
    if (isDeviceName(out))
        out.insert(out.begin(), '_');
    return out;
}

std::vector<std::string> installFolders(const std::string& root, std::string_view folder)
{
    std::vector<std::string> folders;
    std::string current = root;
    std::size_t start = 0;
    // With root "/r", "Drums//Kits/" gives "/r/Drums" and "/r/Drums/Kits"; the empty pieces, the
    // one after the last slash included, are dropped.
    while (start <= folder.size()) {
        const auto end = folder.find_first_of("/\\", start);
        const auto piece = folder.substr(start, end == std::string_view::npos ? folder.npos : end - start);
        if (const auto segment = safeFolderSegment(piece); !segment.empty()) {
            current += "/" + segment;
            folders.push_back(current);
        }
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    if (folders.empty())
        folders.push_back(root);
    return folders;
}

} // namespace bt6::core::store
