/*
 * Walks a folder on disk into a sorted list of files, then turns that list into the members of a
 * folder share. The walk gathers files of every type; audio is told apart only when the members
 * are built, so that skipped files can still be shown with their reason. Names alone decide the
 * type, the display name and the suggested drum, as no file is opened here. The order of the walk
 * matters later, because the member limit is spent in that order.
 */
#include "ui/community/logic/FolderListing.h"

#include "format/model/DrumType.h"
#include "platform/PathText.h"
#include "sources/names/DrumTypeGuess.h"

#include <algorithm>
#include <filesystem>
#include <map>

namespace bt6::ui::community::logic {

namespace {

constexpr int maxDepth = 8;

// Lower-cases ASCII letters only, which leaves the bytes of UTF-8 characters as they are. A name
// whose only dot comes first, such as ".wav", is kept whole instead of becoming empty.
std::string stemOf(std::string_view name)
{
    const auto dot = name.rfind('.');
    std::string stem(dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot));
    for (char& c : stem)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return stem;
}

bool isDigit(char c) noexcept
{
    return c >= '0' && c <= '9';
}

std::string lastPart(std::string_view path)
{
    const auto cut = path.find_last_of("/\\");
    return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

std::string drumKeyOfName(std::string_view name)
{
    const auto type = lib::guessDrumType(name);
    return type == lib::DrumType::Unknown ? std::string() : std::string(lib::drumTypeName(type));
}

} // namespace

// Walks both stems in step, comparing digit runs as numbers and other characters as bytes. It must
// stay a strict ordering, since std::sort relies on it.
bool naturalLess(std::string_view a, std::string_view b)
{
    const std::string x = stemOf(a), y = stemOf(b);
    std::size_t i = 0, j = 0;
    while (i < x.size() && j < y.size()) {
        if (isDigit(x[i]) && isDigit(y[j])) {
            std::size_t ie = i, je = j;
            while (ie < x.size() && isDigit(x[ie]))
                ++ie;
            while (je < y.size() && isDigit(y[je]))
                ++je;
            // Leading zeros are dropped, but one digit always stays, so "000" compares as "0".
            while (ie - i > 1 && x[i] == '0')
                ++i;
            while (je - j > 1 && y[j] == '0')
                ++j;
            const auto runX = std::string_view(x).substr(i, ie - i), runY = std::string_view(y).substr(j, je - j);
            // Without leading zeros the longer run is the larger number, and runs of equal length
            // compare as text. No run is converted to an integer, so a very long one can't
            // overflow: "2" against "10" is settled by 1 < 2 digits.
            if (runX.size() != runY.size())
                return runX.size() < runY.size();
            if (runX != runY)
                return runX < runY;
            i = ie;
            j = je;
            continue;
        }
        // The unsigned cast puts non-ASCII bytes after ASCII ones, whether or not char is signed.
        if (x[i] != y[j])
            return static_cast<unsigned char>(x[i]) < static_cast<unsigned char>(y[j]);
        ++i;
        ++j;
    }
    const std::size_t leftX = x.size() - i, leftY = y.size() - j;
    // One stem is used up here, so equal remainders mean that both are. "kick 02.wav" and "kick
    // 2.wav" reach this point and are ordered by their full names.
    if (leftX == leftY)
        return a < b;
    return leftX < leftY;
}

bool isAudioFile(std::string_view path)
{
    const std::string ext = fs::lowerExtension(path);
    for (const char* known : {"wav", "wave", "aif", "aiff", "aifc", "flac"})
        if (ext == known)
            return true;
    return false;
}

// Lists one folder level, then calls itself for the subfolders. A folder that can't be opened adds
// nothing, and an error midway keeps the entries read so far; neither is reported to the caller.
void walkFolder(const std::string& folder, const std::string& relPrefix, int depth, bool withSubfolders,
                std::vector<ListedFile>& out)
{
    namespace sfs = std::filesystem;
    struct Entry {
        std::string name;
        bool directory = false, link = false, regular = false;
    };
    std::vector<Entry> entries;
    std::error_code error;
    for (sfs::directory_iterator it(sfs::u8path(folder), error), end; !error && it != end; it.increment(error)) {
        Entry entry;
        entry.name = it->path().filename().string();
        // A failed query on one entry reads as false and must not end the loop, hence an error
        // code separate from the iterator's.
        std::error_code ignored;
        entry.link = it->is_symlink(ignored);
        entry.directory = it->is_directory(ignored);
        entry.regular = it->is_regular_file(ignored); // follows a link to its target
        entries.push_back(std::move(entry));
    }
    std::sort(entries.begin(), entries.end(),
              [](const Entry& l, const Entry& r) { return naturalLess(l.name, r.name); });
    std::vector<ListedFile> subfolders;
    for (const Entry& entry : entries) {
        if (entry.name.empty() || entry.name.front() == '.')
            continue;
        // A root such as "C:\" or "/" already ends in a separator; a second one would change the
        // full path, by which setListing finds earlier choices.
        const bool endsInSeparator = !folder.empty() && (folder.back() == '/' || folder.back() == '\\');
        std::string full = endsInSeparator ? folder + entry.name : folder + "/" + entry.name;
        std::string rel = relPrefix.empty() ? entry.name : relPrefix + "/" + entry.name;
        if (entry.directory) {
            // Links to folders are not followed, since one that points to a parent would repeat
            // the same files at each level.
            if (withSubfolders && !entry.link && depth < maxDepth)
                subfolders.emplace_back(std::move(full), std::move(rel));
        } else if (entry.regular) {
            // A pipe or a device named like audio would block the reader for good.
            out.emplace_back(std::move(full), std::move(rel));
        }
    }
    // Runs after the loop so that the files of this folder come before those of its subfolders.
    for (const auto& [full, rel] : subfolders)
        walkFolder(full, rel, depth + 1, withSubfolders, out);
}

std::string memberNameFromPath(std::string_view path)
{
    std::string stem = fs::fileStem(path);
    std::replace(stem.begin(), stem.end(), '_', ' ');
    std::string name = firstCharacters(normaliseSpaces(stem), maxNameCharacters);
    // The cut to the maximum length can fall right after a word and leave a space at the end.
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    return name.empty() ? "Sample" : name;
}

std::string drumKeyFromPath(std::string_view path)
{
    return drumKeyOfName(fs::fileStem(path));
}

void setListing(FolderShareModel& model, const std::string& folder, const std::vector<ListedFile>& files,
                bool withSubfolders)
{
    // Drum choices are saved by full path before the members are cleared. A detected drum isn't
    // saved, as it is worked out again from the name.
    std::map<std::string, std::string> chosen;
    for (const FolderMember& m : model.members)
        if (!m.drum.empty())
            chosen[m.path] = m.drum;
    // Must be tested before model.folder is overwritten. Listing the same folder again, for
    // example with subfolders switched on, keeps the share's name and drum.
    const bool isNew = folder != model.folder || (model.members.empty() && model.name.empty());
    model.folder = folder;
    model.includeSubfolders = withSubfolders;
    model.stage = FolderStage::setup;
    if (isNew) {
        model.name = firstCharacters(normaliseSpaces(lastPart(folder)), maxNameCharacters);
        const std::string key = drumKeyOfName(fs::fileName(folder));
        model.drum = key.empty() ? "other" : key;
    }
    model.members.clear();
    std::size_t audio = 0;
    for (const auto& [path, rel] : files) {
        FolderMember m;
        m.path = path;
        m.rel = rel;
        m.listed = isAudioFile(path);
        m.name = memberNameFromPath(path);
        if (m.listed) {
            m.detectedDrum = drumKeyFromPath(path);
            // Only audio files use up the limit. Those past it stay in the list as skipped and are
            // left out of the reads.
            if (++audio > maxFolderMembers)
                m.skip = SkipReason::overLimit;
        } else {
            m.skip = SkipReason::notAudio;
        }
        if (const auto it = chosen.find(path); it != chosen.end())
            m.drum = it->second;
        model.members.push_back(std::move(m));
    }
}

} // namespace bt6::ui::community::logic
