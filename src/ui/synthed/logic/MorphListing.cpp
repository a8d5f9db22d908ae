/*
 * Lists the folders and morph banks that a browser can show and decides where it opens and where
 * going up leads. existingRoots replaces a root that is not a folder with an empty juce::File,
 * which the listing skips. The two roots are shown merged as one top level. The disk is read on
 * each call and nothing is cached.
 */
#include "ui/synthed/logic/MorphListing.h"

#include <algorithm>

namespace bt6::ui::synthed::logic {
namespace {

constexpr std::string_view bankExtension = ".morph";

juce::File ifFolder(const juce::File& folder)
{
    return folder.isDirectory() ? folder : juce::File();
}

bool byPath(const juce::File& a, const juce::File& b)
{
    return a.getFullPathName().compare(b.getFullPathName()) < 0;
}

} // namespace

// Accepts both kinds of slash, so "Bass/Deep.morph" gives "Deep". A file named just ".morph" keeps
// its name, as it would otherwise be blank.
std::string morphDisplayName(const std::string& path)
{
    const auto slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.size() > bankExtension.size() && name.ends_with(bankExtension))
        name.resize(name.size() - bankExtension.size());
    return name;
}

MorphRoots existingRoots(const juce::File& shipped, const juce::File& user)
{
    return {ifFolder(shipped), ifFolder(user)};
}

// Needs the roots as they were asked for: existingRoots blanks the missing ones, and their paths
// could not be named.
juce::String missingRootsMessage(const MorphRoots& asked)
{
    juce::StringArray places;
    for (const auto& folder : {asked.shipped, asked.user})
        if (folder != juce::File())
            places.add(folder.getFullPathName());
    if (places.isEmpty())
        return "Morph Files folder not found.";
    return "Morph Files folder not found \xE2\x80\x94 looked in " + places.joinIntoString(" and ");
}

juce::File startFolder(const MorphRoots& roots, const std::string& remembered)
{
    // The check comes first because juce::File expects an absolute path. A remembered folder that
    // is gone falls back to the base.
    if (!remembered.empty() && juce::File::isAbsolutePath(juce::String::fromUTF8(remembered.c_str()))) {
        const juce::File folder(juce::String::fromUTF8(remembered.c_str()));
        if (folder.isDirectory())
            return folder;
    }
    return roots.base();
}

std::vector<MorphRow> listMorphFolder(const MorphRoots& roots, const juce::File& folder)
{
    std::vector<MorphRow> rows;
    const bool atRoot = roots.isRoot(folder);
    // At the top of a file system a folder is its own parent, so no ".." row is added there.
    if (!atRoot && folder.getParentDirectory() != folder)
        rows.push_back({"..", {}, true, true});

    // At either root both are read, so a name present in both appears twice.
    std::vector<juce::File> listed = atRoot ? std::vector<juce::File>{roots.shipped, roots.user}
                                            : std::vector<juce::File>{folder};
    std::vector<juce::File> folders, banks;
    for (const auto& place : listed) {
        if (place == juce::File())
            continue;
        for (const auto& sub : place.findChildFiles(juce::File::findDirectories, false, "*"))
            folders.push_back(sub);
        for (const auto& bank : place.findChildFiles(juce::File::findFiles, false, "*"))
            if (bank.getFileExtension().equalsIgnoreCase(juce::String(bankExtension.data())))
                banks.push_back(bank);
    }
    // Sorting compares full paths and not bare names, so at the top level an entry's location
    // counts before its name. Case matters as well.
    std::ranges::sort(folders, byPath);
    std::ranges::sort(banks, byPath);
    // Folders go in before banks, whatever their names.
    for (const auto& sub : folders)
        rows.push_back({sub.getFileName() + "/", sub.getFullPathName().toStdString(), true, false});
    for (const auto& bank : banks)
        rows.push_back({bank.getFileNameWithoutExtension(), bank.getFullPathName().toStdString(), false, false});
    return rows;
}

juce::File parentFolder(const MorphRoots& roots, const juce::File& folder)
{
    const auto parent = folder.getParentDirectory();
    // Going up into either root leads to the same base folder.
    return roots.isRoot(parent) ? roots.base() : parent;
}

} // namespace bt6::ui::synthed::logic
