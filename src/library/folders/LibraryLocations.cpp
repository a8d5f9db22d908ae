#include "library/folders/LibraryLocations.h"

#include "core/Utf8.h"
#include "core/text/JsonDigits.h"
#include "library/folders/LibraryFolders.h"
#include "platform/PathText.h"
#include "platform/UserFolders.h"

#include <algorithm>
#include <filesystem>

namespace bt6::lib {
namespace {

using Code = LocationEdit::Code;

bool isSameFolder(std::string_view a, std::string_view b)
{
    return folderKey(a) == folderKey(b);
}

bool liesInside(std::string_view inner, std::string_view outer)
{
    const auto outerKey = folderKey(outer);
    // The closing slash keeps "/a/Kits2" from counting as inside "/a/Kits". It also means that a
    // folder does not lie inside itself. A key that already ends in a slash, such as "/", gets no
    // second one.
    return folderKey(inner).starts_with(outerKey.ends_with('/') ? outerKey : outerKey + '/');
}

Code overlapOf(const std::string& chosen, const std::string& listed)
{
    // A resolved path is empty when it adds nothing to the plain one, so an empty side is no
    // conflict.
    if (chosen.empty() || listed.empty())
        return Code::Accepted;
    if (isSameFolder(chosen, listed))
        return Code::AlreadyListed;
    if (liesInside(chosen, listed))
        return Code::InsideListed;
    return liesInside(listed, chosen) ? Code::HoldsListed : Code::Accepted;
}

LocationEdit checkAgainst(const std::vector<LibraryFolder>& listed, const FolderChoice& choice)
{
    if (choice.path.empty())
        return {Code::Unreadable};

    // Both the plain and the resolved path of each side are compared, up to four pairs for a
    // folder. The first conflict wins, and it reports the path as listed, not where its links
    // lead.
    for (const auto& folder : listed)
        for (const auto& listedPath : {folder.path, FolderChoice::of(folder.path).resolvedPath})
            for (const auto& chosenPath : {choice.path, choice.resolvedPath})
                if (const auto code = overlapOf(chosenPath, listedPath); code != Code::Accepted)
                    return {code, folder.path};
    return {};
}

} // namespace

FolderChoice FolderChoice::of(const std::string& path)
{
    std::error_code error;
    const auto resolved = std::filesystem::canonical(path, error).string();
    // A path that cannot be resolved, for instance because it is missing, also leaves
    // `resolvedPath` empty.
    return {path, error || isSameFolder(resolved, path) ? std::string() : resolved};
}

std::string locationEditMessage(Code code, std::string_view name)
{
    const auto listedFolder = std::string(name) + ", which is already in your sample library.";
    switch (code) {
    case Code::Accepted: break;
    case Code::Unreadable: return "Brontal can't read that folder.";
    case Code::AlreadyListed: return "That folder is already in your sample library.";
    case Code::InsideListed: return "That folder is inside " + listedFolder;
    case Code::HoldsListed: return "That folder holds " + listedFolder;
    case Code::MainFolderStays: return "The first folder stays in your sample library.";
    }
    // An accepted edit has no message.
    return {};
}

const std::string& LibraryLocations::root(bool defaultFolderExists) const noexcept
{
    return defaultFolderExists || fallbackPath.empty() ? mainPath : fallbackPath;
}

std::vector<LibraryFolder> LibraryLocations::folders(bool defaultFolderExists) const
{
    std::vector<LibraryFolder> listed{{root(defaultFolderExists), true}};
    // Empty entries, and extras that name the main folder again, stay in the record but are not
    // listed.
    for (const auto& path : extraFolders)
        if (!path.empty() && !isSameFolder(path, listed.front().path))
            listed.push_back({path, false});
    return listed;
}

LocationEdit LibraryLocations::addFolder(bool defaultFolderExists, const FolderChoice& choice)
{
    const auto edit = checkAgainst(folders(defaultFolderExists), choice);
    if (edit.accepted())
        extraFolders.push_back(choice.path);
    return edit;
}

LocationEdit LibraryLocations::removeFolder(bool defaultFolderExists, std::string_view path)
{
    if (isSameFolder(path, root(defaultFolderExists)))
        return {Code::MainFolderStays};

    // Every spelling of the folder goes at once. If none was there, the answer is `Unreadable`.
    const auto removed = std::erase_if(extraFolders, [&](const auto& extra) { return isSameFolder(extra, path); });
    return {removed > 0 ? Code::Accepted : Code::Unreadable};
}

LocationEdit LibraryLocations::relocateFolder(bool defaultFolderExists, std::string_view oldPath,
                                              const FolderChoice& choice)
{
    const auto isOld = [&](const std::string& path) { return isSameFolder(path, oldPath); };
    auto others = folders(defaultFolderExists);
    // The old folder leaves the comparison first, so it can be replaced by its own parent or by a
    // folder inside it.
    if (std::erase_if(others, [&](const LibraryFolder& folder) { return isOld(folder.path); }) == 0)
        return {Code::Unreadable};

    const bool isMain = isOld(root(defaultFolderExists));
    if (isMain && defaultFolderExists)
        return {Code::MainFolderStays};

    const auto edit = checkAgainst(others, choice);
    if (edit.accepted())
        (isMain ? fallbackPath : *std::ranges::find_if(extraFolders, isOld)) = choice.path;
    return edit;
}

bool LibraryLocations::retireFallbackPath(bool defaultFolderExists)
{
    if (!defaultFolderExists || fallbackPath.empty())
        return false;

    addFolder(defaultFolderExists, FolderChoice::of(std::exchange(fallbackPath, {})));
    return true;
}

std::string LibraryLocations::toText() const
{
    juce::Array<juce::var> extras;
    for (const auto& path : extraFolders)
        extras.add(core::utf8(path));

    const juce::DynamicObject::Ptr record = new juce::DynamicObject();
    record->setProperty("fallback", core::utf8(fallbackPath));
    record->setProperty("folders", extras);
    return juce::JSON::toString(record.get(), true).toStdString();
}

LibraryLocations LibraryLocations::fromText(std::string mainPath, std::string_view text)
{
    // Text that is flagged here is not parsed. It then reads like an empty record, which leaves
    // just the main path.
    const auto record = core::mayHoldOverlongNumber(text) ? juce::var() : juce::JSON::parse(core::utf8(text));
    LibraryLocations locations{std::move(mainPath), record["fallback"].toString().toStdString()};
    if (const auto* extras = record["folders"].getArray())
        for (const auto& path : *extras)
            locations.extraFolders.push_back(path.toString().toStdString());
    return locations;
}

std::vector<LocationRow> libraryLocationRows(const std::vector<LibraryFolder>& folders)
{
    const auto nameOf = [](const LibraryFolder& folder) { return fs::fileName(folderKey(folder.path)); };
    const auto home = folderKey(platform::homeFolder());

    std::vector<LocationRow> rows;
    for (const auto& folder : folders) {
        const auto key = folderKey(folder.path);
        auto name = nameOf(folder);
        // "/a/Kits" and "/b/Kits" become "Kits (a)" and "Kits (b)".
        if (std::ranges::count(folders, name, nameOf) > 1)
            name += " (" + fs::fileName(fs::parentPath(key)) + ")";

        std::error_code error;
        // With the home folder "/home/u", "/home/u/Kits" is shown as "~/Kits", while
        // "/home/u2/Kits" stays whole. A folder whose state cannot be read counts as missing.
        rows.push_back({.path = folder.path,
                        .displayPath = key.starts_with(home + '/') ? "~" + key.substr(home.size()) : key,
                        .name = name.empty() ? key : name,
                        .isMain = folder.isMain,
                        .missing = !std::filesystem::is_directory(folder.path, error)});
    }
    return rows;
}

} // namespace bt6::lib
